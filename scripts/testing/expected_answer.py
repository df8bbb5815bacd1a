"""One run of a command-line tool checked against its expected clear answer: an exit code and a
text its output must hold, within a time limit (and, when given, an address-space limit)."""
import resource
import subprocess


def check_answer(name, command, code, expected, seconds, memory=None, env=None, shown_limit=1500):
    """Runs `command`; prints ok or FAIL with what was seen; returns True when it answered as expected."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (memory, memory))

    try:
        result = subprocess.run(command, capture_output=True, text=True, errors="replace", timeout=seconds,
                                env=env, preexec_fn=limit if memory else None)
    except subprocess.TimeoutExpired:
        print(f"FAIL {name}: no answer within {seconds} s")
        return False
    shown = result.stdout + result.stderr
    if result.returncode != code or expected not in shown:
        print(f"FAIL {name}: exit {result.returncode} (want {code}), output:\n{shown[:shown_limit]}")
        return False
    print(f"ok   {name}")
    return True

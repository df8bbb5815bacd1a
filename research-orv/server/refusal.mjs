// A refused request: the answer's status and error code. Nothing is stored for it.
export class Refusal extends Error {
  constructor(code, status = 400, extra = undefined) {
    super(code);
    this.code = code;
    this.status = status;
    this.extra = extra;
  }
}

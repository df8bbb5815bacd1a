// View switches kept per machine in local storage; they change the page, never the workbook.
export interface ViewSwitches {
  headings: boolean;
  formulaBar: boolean;
  lightSheetInDarkMode: boolean;
}

function read(storage: Storage | null, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function readViewSwitches(storage: Storage | null): ViewSwitches {
  return {
    headings: read(storage, 'tavroSheets.headings') !== 'false',
    formulaBar: read(storage, 'tavroSheets.formulaBar') !== 'false',
    lightSheetInDarkMode: read(storage, 'tavroSheets.lightSheetInDarkMode') === 'true',
  };
}

export function applyViewSwitches(root: HTMLElement, switches: ViewSwitches): void {
  root.classList.toggle('hide-headings', !switches.headings);
  root.classList.toggle('light-sheet', switches.lightSheetInDarkMode);
  root.style.setProperty('--formula-h', switches.formulaBar ? '32px' : '0px');
}

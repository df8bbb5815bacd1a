// GS1 modulo-10 check digits and the digit rules of the numeric symbologies.
export function gs1CheckDigit(data: string): number {
  let sum = 0;
  for (let i = 0; i < data.length; i++) {
    // Weights 3 and 1 alternate from the rightmost data digit.
    const digit = data.charCodeAt(data.length - 1 - i) - 48;
    sum += digit * (i % 2 === 0 ? 3 : 1);
  }
  return (10 - (sum % 10)) % 10;
}

// The digits of a numeric symbol, with its check digit appended or verified.
export function numericDigits(name: string, text: string, length: number): string {
  const digits = text.replace(/[\s-]+/g, '');
  if (!/^\d*$/.test(digits) || digits === '') throw new Error(`${name} requires digits only.`);
  if (digits.length === length - 1) return digits + String(gs1CheckDigit(digits));
  if (digits.length === length) {
    if (String(gs1CheckDigit(digits.slice(0, -1))) !== digits.slice(-1)) throw new Error(`${name} check digit is invalid.`);
    return digits;
  }
  throw new Error(`${name} requires ${length - 1} or ${length} digits.`);
}

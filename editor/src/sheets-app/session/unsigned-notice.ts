// An unsigned package opens (nothing can prove what its record says), but it must never pass for
// a verified one: opening it says so.
import { UNSIGNED_NOTICE } from '../../packages/evidence-record';
import { registerTexts, t } from '../../ui/texts';

registerTexts({
  en: { 'evidence.unsignedNotice': UNSIGNED_NOTICE },
  hr: { 'evidence.unsignedNotice': 'Ovaj sadržaj nema potpis: ništa ne pokazuje tko ga je izradio ni da nije mijenjan.' },
  sl: { 'evidence.unsignedNotice': 'Ta vsebina nima podpisa: nič ne pokaže, kdo jo je ustvaril, niti da ni bila spremenjena.' },
});

export function unsignedPackage(verification: unknown): boolean {
  return typeof verification === 'object' && verification !== null && Reflect.get(verification, 'status') === 'unsigned';
}

export function unsignedNoticeText(): string {
  return t('evidence.unsignedNotice', UNSIGNED_NOTICE);
}

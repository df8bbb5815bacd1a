// Links on floating objects: only web and mail links with a host are followed, checked at the
// moment of following (a stored file may carry anything), and a failure to open is reported.
import { t } from '../../../ui/texts';
import { followableLink } from '../../view/links';
import type { SheetsApp } from '../feature';

let lastOpen = 0;
let lastUrl = '';

export async function followObjectLink(app: SheetsApp, raw: string): Promise<boolean> {
  const url = followableLink(raw);
  if (!url) {
    app.toast(t('objects.linkRefused', 'This link cannot be opened: only web and email addresses are followed.'), 'error');
    return false;
  }
  // A second open of the same link within 450 ms is the same click seen twice.
  const now = Date.now();
  if (now - lastOpen < 450 && url === lastUrl) return false;
  lastOpen = now;
  lastUrl = url;
  let opened = false;
  try {
    const open = app.adapter?.openExternal;
    if (open) opened = (await open.call(app.adapter, url)) === true;
    else {
      // Without the opener the page cannot learn whether the browser opened it.
      app.win.open(url, '_blank', 'noopener,noreferrer');
      opened = true;
    }
  } catch {
    opened = false;
  }
  if (!opened) app.toast(t('objects.linkFailed', 'Could not open hyperlink.'), 'error');
  return opened;
}

// The published accessibility component.
import { auditLanguage, auditObject, auditObjects, localizedIssue, summarize } from './audit';
import { contrastRatio, parseColor, validWebVtt } from './checks';
import { bindDialogFocus, focusableElements } from './focus';
import { bindGridNavigation } from './grid-navigation';
import { announce, ensureLiveRegion } from './live-region';
import { accessibleName, applyToElement, normalizeObjectMetadata } from './metadata';
import { bindPopupTrigger } from './popup-trigger';
import { openReportDialog } from './report-dialog';
import { bindRovingTabindex, bindTablistNavigation, bindToolbarNavigation } from './roving';
import { bindVirtualGridAccessibility } from './virtual-grid';

export const A11Y_VERSION = '1.7.1';

export function createAccessibilityService() {
  return {
    VERSION: A11Y_VERSION,
    focusableElements,
    bindDialogFocus,
    bindRovingTabindex,
    bindToolbarNavigation,
    bindTablistNavigation,
    bindGridNavigation,
    bindPopupTrigger,
    ensureLiveRegion,
    announce,
    bindVirtualGridAccessibility,
    normalizeObjectMetadata,
    accessibleName,
    applyToElement,
    validWebVtt,
    parseColor,
    contrastRatio,
    auditObject,
    auditObjects,
    auditLanguage,
    summarize,
    localizedIssue,
    openReportDialog,
  };
}

export type AccessibilityService = ReturnType<typeof createAccessibilityService>;

// The published widget kit.
import { OFFICE_STANDARD_COLORS, officeThemeColorColumns } from './office-colors';
import { createColorPickerController, createOfficeColorPickerController } from './color-picker';
import { setupColorPickerProxies } from './color-proxies';
import { bindContextMenus } from './context-menu';
import { createDialog } from './dialog';
import { clamp, escapeHtml, round } from './dom';
import { closeAllFloating, closeFloating, closePopover, openContextMenu, openPopover, positionFloating } from './floating';
import { buildFontMenuSections, openFontPicker } from './font-picker';
import { createFormField } from './form-field';
import * as gradient from './gradient';
import { createGradientEditor } from './gradient-editor';
import { bindObjectFormattingMenu, objectFormattingMarkup } from './object-formatting';
import { bindGridGallery, bindOptionList } from './option-list';
import { protectionPasswordHash, verifyProtectionPassword } from './password-hash';
import { openPropertiesDialog } from './properties-dialog';
import { renderObjectQuickToolbar } from './quick-toolbar';
import { bindRibbonLiveInputs, bindRibbonTabs, createContextualRibbonController, hydrate, setupRibbonOverflow, UI_VERSION } from './ribbon';
import { DESIGN_METRICS, RIBBON_COMMANDS, RIBBON_GROUPS } from './ribbon-tables';
import { createSearchReplaceController, replaceTextSearch, searchTextRanges, textMatchesSearch } from './search';
import { openSearchReplaceDialog } from './search-dialog';
import { openSelectPicker } from './select-picker';
import { createSidePanel } from './side-panel';
import { DEFAULT_SYMBOLS, openSymbolPicker } from './symbol-picker';
import { createTableSizePicker } from './table-size-picker';
import { aboutWindowOptions, documentWindowTitle } from './window-title';

export function createWidgetKitService() {
  return {
    VERSION: UI_VERSION,
    DESIGN_METRICS,
    RIBBON_COMMANDS,
    RIBBON_GROUPS,
    createDialog,
    openPropertiesDialog,
    createSidePanel,
    openPopover,
    closePopover,
    openContextMenu,
    closeFloating,
    closeAllFloating,
    bindContextMenus,
    openSelectPicker,
    buildFontMenuSections,
    openFontPicker,
    openSymbolPicker,
    createTableSizePicker,
    createOfficeColorPickerController,
    createColorPickerController,
    setupColorPickerProxies,
    createGradientEditor,
    gradient: { ...gradient },
    bindObjectFormattingMenu,
    objectFormattingMarkup,
    renderObjectQuickToolbar,
    createContextualRibbonController,
    bindRibbonTabs,
    bindRibbonLiveInputs,
    setupRibbonOverflow,
    hydrate,
    searchTextRanges,
    textMatchesSearch,
    replaceTextSearch,
    createSearchReplaceController,
    openSearchReplaceDialog,
    documentWindowTitle,
    aboutWindowOptions,
    protectionPasswordHash,
    verifyProtectionPassword,
    escapeHtml,
    clamp,
    round,
    positionFloating,
    bindOptionList,
    bindGridGallery,
    createFormField,
    OFFICE_STANDARD_COLORS,
    officeThemeColorColumns,
    DEFAULT_SYMBOLS,
  };
}

export type WidgetKitService = ReturnType<typeof createWidgetKitService>;

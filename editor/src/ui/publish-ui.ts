// Publishes the shared interface components in their fixed order: localisation and
// accessibility, colours, the widget kit, the font catalogue, then the code generator.
import { publishService } from '../services/publish';
import { createAccessibilityService } from './a11y/service';
import { createCodeGenerator } from './codes/service';
import { createColorsService } from './colors/colors';
import { createFontsService } from './fonts/fonts';
import { createI18nService } from './i18n/service';
import { createWidgetKitService } from './kit/service';

export function publishUiServices(scope: object = globalThis) {
  return {
    i18n: publishService('TavroOfficeI18n', createI18nService(), scope),
    accessibility: publishService('TavroAccessibility', createAccessibilityService(), scope),
    colors: publishService('TavroColors', createColorsService(), scope),
    ui: publishService('TavroUI', createWidgetKitService(), scope),
    fonts: publishService('TavroFonts', createFontsService(), scope),
    codes: publishService('TavroCodeGenerator', createCodeGenerator(), scope),
  };
}

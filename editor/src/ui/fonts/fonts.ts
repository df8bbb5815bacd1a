// The built-in font catalogue: family names with their category. "Inter" is the default family.

export const FONTS_VERSION = '1.7.0';
export const DEFAULT_FONT = 'Inter';

export type FontCategory = 'sans-serif' | 'serif' | 'display' | 'monospace' | 'handwriting' | string;

export interface FontEntry {
  readonly family: string;
  readonly category: FontCategory;
}

const GROUPS: Readonly<Record<string, readonly string[]>> = {
  'sans-serif': [
    'Inter', 'Roboto', 'Open Sans', 'Lato', 'Montserrat', 'Poppins', 'Nunito', 'Raleway', 'Ubuntu', 'Noto Sans', 'Source Sans 3',
    'Work Sans', 'DM Sans', 'Manrope', 'Fira Sans', 'PT Sans', 'IBM Plex Sans', 'Oswald', 'Mulish', 'Rubik', 'Quicksand', 'Karla',
    'Cabin', 'Barlow', 'Hind', 'Assistant', 'Exo 2', 'Titillium Web', 'Archivo', 'Urbanist', 'Lexend', 'Sora', 'Space Grotesk',
    'Roboto Condensed', 'Noto Sans Display', 'Libre Franklin', 'Josefin Sans', 'Alegreya Sans', 'Merriweather Sans',
    'Barlow Condensed', 'Figtree', 'Plus Jakarta Sans', 'Outfit', 'Roboto Flex',
  ],
  serif: [
    'Merriweather', 'Playfair Display', 'Libre Baskerville', 'Lora', 'Noto Serif', 'Source Serif 4', 'PT Serif', 'Roboto Slab',
    'Bitter', 'Crimson Text', 'EB Garamond', 'Cormorant Garamond', 'Spectral', 'Zilla Slab', 'Arvo', 'Cinzel', 'Vollkorn', 'Cardo',
    'Noto Serif Display', 'DM Serif Display',
  ],
  display: [
    'Bebas Neue', 'Anton', 'Comfortaa', 'Abril Fatface', 'Lobster', 'Bangers', 'Righteous', 'Russo One', 'Staatliches',
    'Luckiest Guy', 'Alfa Slab One', 'Bungee', 'Fredoka', 'Black Ops One',
  ],
  monospace: [
    'Fira Code', 'JetBrains Mono', 'Source Code Pro', 'IBM Plex Mono', 'Space Mono', 'Roboto Mono', 'Inconsolata', 'Ubuntu Mono',
    'Noto Sans Mono', 'Google Sans Code',
  ],
  handwriting: [
    'Caveat', 'Pacifico', 'Dancing Script', 'Gloria Hallelujah', 'Indie Flower', 'Kalam', 'Patrick Hand', 'Permanent Marker',
    'Sacramento', 'Satisfy', 'Shadows Into Light', 'Great Vibes', 'Architects Daughter', 'Cookie',
  ],
};

export const FONT_CATALOG: readonly FontEntry[] = Object.entries(GROUPS).flatMap(([category, families]) =>
  families.map((family) => ({ family, category })),
);

export function fontCategory(family: string): FontCategory | null {
  const key = family.toLowerCase();
  return FONT_CATALOG.find((entry) => entry.family.toLowerCase() === key)?.category ?? null;
}

export function createFontsService() {
  return { VERSION: FONTS_VERSION, DEFAULT_FONT, CATALOG: FONT_CATALOG, fontCategory };
}

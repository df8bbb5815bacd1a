// Where a feedback item's or the avatar's picture and sound come from. Only the activity's own
// media ("media:" + id) and data URLs of pictures, sound and video are accepted; anything else
// (a web address, a script URL, a data URL of another type) is shown as not available.
type Rec = Record<string, unknown>;

const DATA_MEDIA = /^data:(image|audio|video)\/[a-z0-9.+-]+(;[a-z0-9=.+-]+)*(;base64)?,/i;
const MEDIA_MIME = /^(image|audio|video)\/[a-z0-9.+-]+$/i;

export function acceptedDataUrl(src: unknown): src is string {
  return typeof src === 'string' && DATA_MEDIA.test(src);
}

export interface MediaBlob {
  mime: string;
  blob: Blob;
}

export interface MediaSources {
  media: Rec[];
  readStored(id: string): Promise<MediaBlob | null>;
  createObjectUrl(blob: Blob): string;
}

export class MediaResolver {
  readonly #sources: MediaSources;
  readonly #objectUrls = new Map<string, string>();

  constructor(sources: MediaSources) {
    this.#sources = sources;
  }

  // Synchronous when the answer is known without the local media store.
  known(src: unknown): string | null | undefined {
    if (typeof src !== 'string' || src === '') return null;
    if (!src.startsWith('media:')) return acceptedDataUrl(src) ? src : null;
    const id = src.slice(6);
    const item = this.#sources.media.find((m) => m['id'] === id);
    if (item && typeof item['dataUrl'] === 'string' && item['dataUrl'] !== '') return acceptedDataUrl(item['dataUrl']) ? item['dataUrl'] : null;
    return this.#objectUrls.get(id);
  }

  async resolve(src: unknown): Promise<string | null> {
    const known = this.known(src);
    if (known !== undefined) return known;
    const id = String(src).slice(6);
    try {
      const stored = await this.#sources.readStored(id);
      if (!stored || !MEDIA_MIME.test(stored.mime) || !(stored.blob instanceof Blob)) return null;
      const existing = this.#objectUrls.get(id);
      if (existing) return existing;
      const url = this.#sources.createObjectUrl(stored.blob.type === stored.mime ? stored.blob : new Blob([stored.blob], { type: stored.mime }));
      this.#objectUrls.set(id, url);
      return url;
    } catch {
      return null;
    }
  }

  release(revoke: (url: string) => void): void {
    for (const url of this.#objectUrls.values()) revoke(url);
    this.#objectUrls.clear();
  }
}

// The author's local media store, read only.
export function authorMediaReader(factory: IDBFactory | undefined): (id: string) => Promise<MediaBlob | null> {
  let db: Promise<IDBDatabase> | null = null;
  const open = (): Promise<IDBDatabase> => {
    if (!factory) return Promise.reject(new Error('no IndexedDB'));
    db ??= new Promise((resolve, reject) => {
      const request = factory.open('tavro.calculate.activity.author', 1);
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains('media')) request.result.createObjectStore('media', { keyPath: 'id' });
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error ?? new Error('media store failed'));
    });
    return db;
  };
  return async (id) => {
    const database = await open();
    return new Promise((resolve, reject) => {
      const request = database.transaction('media', 'readonly').objectStore('media').get(id);
      request.onsuccess = () => {
        const row = request.result as { mime?: unknown; blob?: unknown } | undefined;
        resolve(row && row.blob instanceof Blob ? { mime: String(row.mime ?? row.blob.type ?? ''), blob: row.blob } : null);
      };
      request.onerror = () => reject(request.error ?? new Error('media read failed'));
    });
  };
}

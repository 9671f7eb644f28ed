// Korean on a browser that has no Korean font of its own. Tablets, phones and the usual
// desktops have one, so nothing is fetched there; where the page's Korean would come out as
// empty boxes, the game's own font (the subset the desktop game carries, copied beside the
// page as korean.otf by the build) is fetched and used for Hangul. The pages' style sheets
// name it in their font lists, after the system's own Korean fonts.
const FAMILY = "Byeorisom Korean";
const FILE = "korean.otf";
// Hangul, its jamo and the full-width punctuation that comes with Korean text.
const HANGUL = "U+1100-11FF, U+3000-303F, U+3130-318F, U+A960-A97F, U+AC00-D7FF, U+FF00-FFEF";

// Whether `fontFamily` draws two different syllables differently: a browser with no glyph
// for either draws both as the same empty box.
export function koreanRenders(fontFamily) {
  try {
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 48;
    const context = canvas.getContext("2d", { willReadFrequently: true });
    if (!context) {
      return true;
    }
    context.font = "40px " + fontFamily;
    const drawn = (text) => {
      context.clearRect(0, 0, 48, 48);
      context.fillText(text, 4, 40);
      return context.getImageData(0, 0, 48, 48).data;
    };
    const first = drawn("가");
    const last = drawn("힣");
    return first.some((value, i) => value !== last[i]);
  } catch (error) {
    // Where the page cannot tell, it fetches nothing.
    return true;
  }
}

let asked = null;

// Resolves to true once the game's font has been fetched and is in use, false where it is
// not needed or cannot be had. Asks once per page.
export function ensureKoreanFont() {
  if (asked) {
    return asked;
  }
  asked = Promise.resolve(false);
  if (typeof FontFace !== "function" || !document.fonts || !document.body) {
    return asked;
  }
  if (koreanRenders(getComputedStyle(document.body).fontFamily)) {
    return asked;
  }
  const face = new FontFace(FAMILY, `url("${FILE}")`, { unicodeRange: HANGUL, weight: "100 900" });
  document.fonts.add(face);
  asked = face.load().then(
    () => true,
    () => {
      document.fonts.delete(face);
      return false;
    },
  );
  return asked;
}

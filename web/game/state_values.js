// Values taken from the game's state, as the page draws them: anything malformed (a
// number where a text should be, a colour not in #rrggbb) counts as empty.
export const asText = (value) => (typeof value === "string" ? value : "");
export const asList = (value) => (Array.isArray(value) ? value.map(asText) : []);
export const asNumber = (value, fallback) =>
  typeof value === "number" && Number.isFinite(value) ? value : fallback;
export const asColor = (value) =>
  typeof value === "string" && /^#[0-9a-fA-F]{6}$/.test(value) ? value : "";

// How scripts/format_web.sh lays out the page's JavaScript: the width of the C++ code, and
// the quotes and trailing commas the pages already use.
export default {
  printWidth: 100,
  singleQuote: false,
  trailingComma: "all",
};

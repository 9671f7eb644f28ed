// The page's JavaScript (web/) checked by eslint's recommended rules: the pages' modules in
// the browser, the service worker in its own scope. The files the builds make are left out.
import js from "@eslint/js";
import globals from "globals";

export default [
  {
    ignores: ["byeorisom.js", "report.bundle.js"],
  },
  {
    files: ["**/*.js"],
    ...js.configs.recommended,
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "module",
      globals: globals.browser,
    },
    rules: {
      ...js.configs.recommended.rules,
      // The pages name what a catch holds even where they only let it go.
      "no-unused-vars": ["error", { caughtErrors: "none" }],
    },
  },
  {
    files: ["sw.js"],
    languageOptions: {
      sourceType: "script",
      globals: globals.serviceworker,
    },
  },
];

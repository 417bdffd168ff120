// The browser code's lint: no data reaches the page as HTML. Only constants may be given to
// innerHTML, outerHTML, insertAdjacentHTML, document.write and their kin; everything else is
// built from elements and text nodes.
import noUnsanitized from "eslint-plugin-no-unsanitized";

const unsanitized = {
  plugins: { "no-unsanitized": noUnsanitized },
  rules: {
    "no-unsanitized/method": "error",
    "no-unsanitized/property": "error",
  },
};

export default [
  { ignores: ["node_modules/**"] },
  { files: ["**/*.js"], languageOptions: { sourceType: "script", ecmaVersion: 2024 }, ...unsanitized },
  { files: ["**/*.mjs"], languageOptions: { sourceType: "module", ecmaVersion: 2024 }, ...unsanitized },
];

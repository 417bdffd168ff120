#pragma once

namespace fig::classroom {

// Every response's security headers; the page runs its module through wasm and its
// laboratory in a worker made from a Blob.
inline constexpr const char* contentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self' blob:; "
    "style-src 'self'; img-src 'self' data: blob:; connect-src 'self' data:; "
    "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

template <class Fields>
void secure(Fields& headers) {
    headers.set("X-Content-Type-Options", "nosniff");
    headers.set("Content-Security-Policy", contentSecurityPolicy);
    headers.set("Referrer-Policy", "no-referrer");
    headers.set("X-Frame-Options", "DENY");
}

}  // namespace fig::classroom

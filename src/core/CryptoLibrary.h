#pragma once
// The cipher functions of OpenSSL's libcrypto, loaded when a secret is first
// protected or opened rather than at the program's start (see
// SystemLibrary.h). Calls read `lib.RAND_bytes(...)`: the table's members
// have the library's names and types.

#include "SystemLibrary.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#define QUTOVU_CRYPTO_FUNCTIONS(X)                                                                 \
    X(RAND_bytes) X(EVP_aes_256_gcm) X(EVP_CIPHER_CTX_new) X(EVP_CIPHER_CTX_free) X(EVP_CIPHER_CTX_ctrl) \
    X(EVP_EncryptInit_ex) X(EVP_EncryptUpdate) X(EVP_EncryptFinal_ex) X(EVP_DecryptInit_ex)            \
    X(EVP_DecryptUpdate) X(EVP_DecryptFinal_ex)

struct CryptoLibrary {
    QUTOVU_CRYPTO_FUNCTIONS(QUTOVU_FUNCTION_SLOT)
};

// The library of that soname, loaded at its first call (from any thread).
// Throws SecretError ("无法加载加密组件 ...") when it is not installed or
// lacks a function; a later call tries again.
const CryptoLibrary& cryptoLibrary(const char* soname = "libcrypto.so.3");

// libsodium has no Windows build here: its one function that the update
// package's folder name takes, randombytes_random, comes from the system's
// generator, as libsodium itself takes it on Windows.

#include <windows.h>
#include <bcrypt.h>

#include <sodium.h>

extern "C" uint32_t randombytes_random(void) {
    uint32_t value = 0;
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof value,
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        std::abort();
    }
    return value;
}

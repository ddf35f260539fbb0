#pragma once
// The 2176-byte contact record the contact library hands over for each contact: a display name
// and seven telephone numbers, UTF-16, each meant to be 0-terminated (the library is outside our
// control, so readers bound every field). Plain data; any thread.
#include <cstddef>
#include <cstdint>

namespace orvix {

inline constexpr int kContactNumberFields = 7;

struct OutlookContact {
    char16_t name[192];
    char16_t numbers[kContactNumberFields][64];
    uint8_t unused[896];
};

static_assert(sizeof(OutlookContact) == 2176);
static_assert(offsetof(OutlookContact, numbers) == 384);
static_assert(offsetof(OutlookContact, unused) == 1280);

}  // namespace orvix

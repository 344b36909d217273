// Library file bytes in: the enciphered layout (key check, version, sizes)
// and the plain content behind it (groups, records, every length bounded by
// what remains), read as a system file and as a user file merging into it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/des_enc.h"
#include "formula/vm_index_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // As an enciphered file; what deciphers is read as plain content too.
    std::string plain;
    if (CDesEnc(CVmIndexManager::kDefaultLibraryKey).Decrypt(bytes, plain) == CDesEnc::Result::Ok) {
        CVmIndexManager library;
        int32_t failures = 0;
        library.ReadPlain(plain, false, failures);
    }

    CVmIndexManager library;
    int32_t failures = 0;
    library.ReadPlain(bytes, false, failures);
    library.ReadPlain(bytes, true, failures);
    // What was read writes out and reads back.
    CVmIndexManager copy;
    copy.ReadPlain(library.WritePlain(true), false, failures);
    copy.ReadPlain(library.WritePlain(false), true, failures);
    return 0;
}

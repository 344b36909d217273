// vemo-indexlib: compiles the indicator sources into the enciphered system
// library.
//
//   vemo-indexlib [--key KEY] OUTPUT SOURCE...

#include <cstdio>
#include <string>
#include <vector>

#include "core/des_enc.h"
#include "formula/builtin_table.h"
#include "formula/vm_index_manager.h"
#include "indicator_source.h"
#include "platform/files.h"

// Reads the sources in argument order into one library, so a group may be continued and a repeated
// indicator name caught across files, then enciphers the result and writes it. The first
// unreadable or faulty source ends the loop. Exits with 0 on success, 1 on a failed read, parse or
// write, and 2 on bad usage.
int main(int argc, char** argv)
{
    std::string key = CVmIndexManager::kDefaultLibraryKey;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--key") {
        key = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: vemo-indexlib [--key KEY] OUTPUT SOURCE...\n");
        return 2;
    }
    int status = 0;
    {
        // The enclosing block destroys the library before formula::StopBuiltins() runs below; keep
        // that order when moving code out of it.
        CVmIndexManager library;
        for (size_t i = 1; i < args.size() && status == 0; ++i) {
            std::string text;
            if (!ReadWholeFile(args[i], size_t(16) << 20, text)) {
                std::fprintf(stderr, "%s: cannot read\n", args[i].c_str());
                status = 1;
                break;
            }
            indexlib::SourceError err;
            if (!indexlib::ReadSource(args[i], text, library, err)) {
                std::fprintf(stderr, "%s:%d: %s\n", err.file.c_str(), err.line, err.message.c_str());
                status = 1;
            }
        }
        std::string enciphered;
        // The status test comes first, so after a failed source nothing is enciphered and an
        // existing output file stays as it was.
        if (status == 0 && (CDesEnc(key).Encrypt(library.WritePlain(true), enciphered) != CDesEnc::Result::Ok ||
                            !WriteFileAtomic(args[0], enciphered))) {
            std::fprintf(stderr, "%s: cannot write\n", args[0].c_str());
            status = 1;
        }
    }
    formula::StopBuiltins();
    return status;
}

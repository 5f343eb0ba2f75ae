#pragma once
// Shared set-up of the libFuzzer targets: each target calls Start() from its
// LLVMFuzzerInitialize, registers the classes its reader needs and, when
// asked for seeds (QV_FUZZ_WRITE_SEEDS names a folder), writes them with the
// program's own writers and exits. See docs/testing.md ("Coverage-guided fuzzing").
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace qvfuzz {

// Private settings and data folders in a sandbox (as the suites' main), an
// offscreen application at 96 dpi, and no user's settings read.
void Start(int* argc, char*** argv);
// The sandbox folder; targets that read files write them below it.
QString Sandbox();
// A file in the sandbox holding the bytes; its path.
QString WriteFile(const QString& name, const QByteArray& bytes);
// The fuzzer's input as bytes (a deep copy: readers may keep it).
inline QByteArray Input(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// True when the target is asked to write its seed corpus (and not to fuzz).
bool WritingSeeds();
// One seed file in the folder named by QV_FUZZ_WRITE_SEEDS.
void WriteSeed(const QString& name, const QByteArray& bytes);
// Ends a seed-writing run (exit code 0, or 1 when a seed could not be written).
[[noreturn]] void SeedsDone();

} // namespace qvfuzz

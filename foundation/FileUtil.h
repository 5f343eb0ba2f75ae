#pragma once
// The locked container of the program's data files and the small stream
// routines of the record files.
//
// Container: D1 E1 4D 44 50, the brand byte of the writing build, then the
// content scrambled with the caller's key. The older form (D0 E1 4D 44 50,
// content from offset 5 scrambled with its own key) is only read; any other
// file is plain content. The scrambling is obfuscation, not protection; the
// keys are settings with built-in defaults.
#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>

// The scramble algorithm shared by data files, the print log and settings.
QByteArray ScrambleBytes(const QByteArray& data, uint16_t key);
QByteArray UnscrambleBytes(const QByteArray& data, uint16_t key);
void ScrambleBytes(const uint8_t* in, uint8_t* out, size_t len, uint16_t key);
void UnscrambleBytes(const uint8_t* in, uint8_t* out, size_t len, uint16_t key);

// Key of the job, counter, template, catalogue, video menu, import macro and
// panel files: current user's "settings\Obfuscation" / "DataFileKey".
int32_t DataFileKey();
// Key of the older container form: "settings\Obfuscation" / "OldContainerKey".
uint16_t OldContainerKey();
constexpr uint16_t DefaultDataFileKey = 0x5C2E;
constexpr uint16_t DefaultOldContainerKey = 0x28B7;

// Copies a file to `to` through a temporary file beside it, written to disk
// before it is renamed over `to`: `to` is the old file or the whole new one,
// never a part, even across a crash. The permissions of `from` go along.
bool CopyFileAtomically(const QString& from, const QString& to, QString* error = nullptr);

class TLockedStream : public QBuffer {
public:
    TLockedStream();
    ~TLockedStream() override;

    bool Encrypted() const { return FEncrypted; }
    void SetEncrypted(bool value) { FEncrypted = value; }

    // Loads plain content from any of the three forms. An empty name gives
    // false. Raises plat::EStreamError "Unable to read <file>: <reason>" when
    // the file cannot be opened and "<file> seems corrupted: <reason>" when
    // it is cut short (also a container that ends inside its header).
    bool LoadFromFile(const QString& filename, int32_t key);
    // Writes the container through a temporary file, so that the old file
    // stays whole until the new one is complete. Raises plat::EStreamError
    // "Unable to write <file>: <reason>".
    bool SaveToFile(const QString& filename, int32_t key);

    // The content up to its first zero byte as Windows-1252 text; the
    // position is at the end afterwards.
    QString Data();

    // Memory-stream conveniences.
    qint64 Size() const { return buffer().size(); }
    qint64 Position() const { return pos(); }
    void SetPosition(qint64 p) { seek(p); }
    void Clear();
    void SetContent(const QByteArray& bytes); // position 0
    const QByteArray& Content() const { return buffer(); }

    // Container bytes for content (brand byte of the running build).
    static QByteArray MakeContainer(const QByteArray& content, uint16_t key, uint8_t brand);
    // Plain content of file bytes; false when they cannot be a whole file of
    // any form (a container cut inside its header).
    static bool ParseContainer(const QByteArray& file, uint16_t key, QByteArray& content, bool& current);

private:
    bool FEncrypted = false;
};

// 4 bytes little-endian; 0 when fewer are left or reading failed.
int32_t ReadStreamInt(QIODevice& stream);
bool WriteStreamInt(QIODevice& stream, int32_t value);
// A count, then that many UTF-16LE characters. The count is checked against
// the bytes left: a negative count or one beyond the end gives the empty
// text and reads no characters.
QString ReadStreamString(QIODevice& stream);
bool WriteStreamString(QIODevice& stream, const QString& text);

#pragma once
// QR Code Model 2 encoder (ISO/IEC 18004, versions 1 to 40): one segment in
// numeric, alphanumeric or byte mode, Reed-Solomon over GF(256)/0x11D, mask
// choice by the four penalty rules.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/rtl/Exception.h"

enum TErrorCorrectionOrdinal : uint8_t { ecoL, ecoM, ecoQ, ecoH };

// Raised when no version holds the data at the chosen level.
class EQRMatrixTooLarge : public plat::Exception {
public:
    using plat::Exception::Exception;
};

enum class TQRMode : uint8_t { Numeric, Alphanumeric, Byte };

class TErrorCorrectionLevel {
public:
    // Bits of the format information: L 01, M 00, Q 11, H 10.
    static int FormatBits(TErrorCorrectionOrdinal level);
};

// GF(256) with a given primitive polynomial and generator base.
class TGenericGF {
public:
    TGenericGF(int primitive, int generatorBase);
    static const TGenericGF& QRCodeField256();
    uint8_t Exp(int a) const { return m_exp[a]; }
    int Log(uint8_t a) const { return m_log[a]; }
    uint8_t Multiply(uint8_t a, uint8_t b) const
    {
        return (a == 0 || b == 0) ? 0 : m_exp[m_log[a] + m_log[b]];
    }
    int GeneratorBase() const { return m_base; }

private:
    std::array<uint8_t, 512> m_exp{};
    std::array<int, 256> m_log{};
    int m_base;
};

// Polynomial over a TGenericGF, highest coefficient first.
class TGenericGFPoly {
public:
    TGenericGFPoly(const TGenericGF& field, std::vector<uint8_t> coefficients);
    const std::vector<uint8_t>& Coefficients() const { return m_coef; }
    int Degree() const { return int(m_coef.size()) - 1; }
    TGenericGFPoly Multiply(const TGenericGFPoly& other) const;

private:
    const TGenericGF* m_field;
    std::vector<uint8_t> m_coef;
};

class TReedSolomonEncoder {
public:
    explicit TReedSolomonEncoder(const TGenericGF& field) : m_field(field) {}
    // Error correction codewords of `data`, highest coefficient first.
    void Encode(const uint8_t* data, int dataLen, uint8_t* ecOut, int ecLen) const;
    // A copy: the shared table is immutable and other fields build theirs per call.
    std::vector<uint8_t> Generator(int degree) const;

private:
    const TGenericGF& m_field;
};

class TBitArray {
public:
    void AppendBits(uint32_t value, int numBits);
    int Size() const { return m_size; }
    int SizeInBytes() const { return (m_size + 7) / 8; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    void Reserve(int bits) { m_bytes.reserve(size_t(bits + 7) / 8); }

private:
    std::vector<uint8_t> m_bytes;
    int m_size = 0;
};

// Module matrix, at most 177 x 177: 0 light, 1 dark.
class TByteMatrix {
public:
    TByteMatrix() = default;
    explicit TByteMatrix(int size);
    int Width() const { return m_size; }
    int Height() const { return m_size; }
    uint8_t Get(int x, int y) const { return m_cells[size_t(y) * m_size + x]; }
    void Set(int x, int y, uint8_t v) { m_cells[size_t(y) * m_size + x] = v; }
    uint8_t* Data() { return m_cells.data(); }
    const uint8_t* Data() const { return m_cells.data(); }

private:
    int m_size = 0;
    std::vector<uint8_t> m_cells;
};

struct TBlockPair {
    int Count;          // blocks of this length
    int DataCodewords;  // data codewords in each
};

struct TECBlocks {
    int ECCodewordsPerBlock = 0;
    std::vector<TBlockPair> Blocks;
    int NumBlocks() const;
    int TotalDataCodewords() const;
};

class TVersion {
public:
    static const TVersion& GetVersion(int number); // 1..40
    int Number() const { return m_number; }
    int Dimension() const { return 17 + 4 * m_number; }
    int TotalCodewords() const { return m_totalCodewords; }
    const TECBlocks& ECBlocksForLevel(TErrorCorrectionOrdinal level) const { return m_ecBlocks[level]; }
    const std::vector<int>& AlignmentPatternCenters() const { return m_alignment; }

private:
    explicit TVersion(int number);
    int m_number;
    int m_totalCodewords;
    std::array<TECBlocks, 4> m_ecBlocks;
    std::vector<int> m_alignment;
    friend struct TVersionTable;
};

struct TQRCode {
    TQRMode Mode = TQRMode::Byte;
    int Version = 0;
    TErrorCorrectionOrdinal Level = ecoL;
    int MaskPattern = -1;
    TByteMatrix Matrix;
};

class TMatrixUtil {
public:
    // Finder, separators, timing, alignment, dark module and version
    // information; `isFunction` marks those modules (and the format areas).
    static void BuildFunctionPatterns(const TVersion& version, TByteMatrix& matrix, std::vector<uint8_t>& isFunction);
    static void PlaceData(const std::vector<uint8_t>& codewords, TByteMatrix& matrix, const std::vector<uint8_t>& isFunction);
    static void ApplyMask(int mask, TByteMatrix& matrix, const std::vector<uint8_t>& isFunction);
    static void PlaceFormatInfo(TErrorCorrectionOrdinal level, int mask, TByteMatrix& matrix);
    static int FormatInfoBits(TErrorCorrectionOrdinal level, int mask);  // 15 bits, masked
    static int VersionInfoBits(int version);                             // 18 bits
    static int Penalty(const TByteMatrix& matrix);
    // The mask of lowest Penalty (of equal ones the lower number) for the
    // unmasked matrix: what applying each mask and its format information
    // and scoring it gives.
    static int ChooseMask(const TByteMatrix& matrix, const std::vector<uint8_t>& isFunction,
                          TErrorCorrectionOrdinal level);
};

class TEncoder {
public:
    // Encodes already filtered data. `text` holds the characters for
    // numeric/alphanumeric modes; `bytes` the bytes for byte mode.
    static TQRCode Encode(TQRMode mode, const QByteArray& payload, int charCount, TErrorCorrectionOrdinal level);
    static bool IsAlphanumeric(char16_t c);
    static int AlphanumericCode(char16_t c);
    static int CharCountBits(TQRMode mode, int version);
};

// The QR symbol of a barcode object: text in, module matrix out.
class TQRCodeSymbol {
public:
    TQRCodeSymbol();

    const QString& Data() const { return FData; }
    void SetData(const QString& value);
    int Encoding() const { return FEncoding; }
    void SetEncoding(int value);
    int QuietZone() const { return FQuietZone; }
    void SetQuietZone(int value);
    TErrorCorrectionOrdinal ErrorCorrectionOrdinal() const { return FErrorCorrectionOrdinal; }
    void SetErrorCorrectionOrdinal(TErrorCorrectionOrdinal value);

    const QString& FilteredData() const { return FFilteredData; }
    int Rows() const { return FRows; }
    int Columns() const { return FColumns; }
    bool IsBlack(int row, int column) const;
    // The modules without the quiet zone, MatrixSize() x MatrixSize() row by
    // row, nonzero for dark.
    int MatrixSize() const { return FMatrixSize; }
    const uint8_t* Modules() const { return FElements.data(); }
    // Version of the last successful encode, 0 when there is none.
    int Version() const { return FVersion; }

    void BeginUpdate() { ++FUpdateLock; }
    void EndUpdate();
    void Update();

private:
    QString FData;
    QString FFilteredData;
    int32_t FRows = 0;
    int32_t FColumns = 0;
    int32_t FEncoding = 0;
    int32_t FQuietZone = 4;
    std::vector<uint8_t> FElements; // size FMatrixSize², row by row
    TErrorCorrectionOrdinal FErrorCorrectionOrdinal = ecoL;
    int FMatrixSize = 0;
    int FVersion = 0;
    int FUpdateLock = 0;
};

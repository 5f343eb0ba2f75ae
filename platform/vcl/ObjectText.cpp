/*
 * Turns one binary component record into indented text in a single forward pass, without creating
 * any component. A cursor moves through the caller's bytes while the text grows in one string, so
 * each helper must consume exactly the bytes of its item or everything after it is misread.
 * Component entries recurse for their children and values recurse for nested lists, each with its
 * own depth limit. A zero byte closes every run of properties, children or items; loops peek for
 * it and then consume it. Malformed input raises EReadError and the partial text is dropped.
 */
#include "platform/vcl/ObjectText.h"

#include "platform/vcl/ComponentStream.h"

#include <cstdint>
#include <cstring>

namespace plat {

namespace {

// Reads the binary form; every read goes through take(), which checks what
// is left.
class TextConverter {
public:
    TextConverter(const QByteArray& data, qsizetype pos) : m_data(data), m_pos(pos) {}

    // Meant for one call per converter: the cursor and the text are carried on, not reset.
    QString convert()
    {
        const char* sig = take(4);
        if (std::memcmp(sig, "TPF0", 4) != 0)
            throw EReadError(QStringLiteral("Invalid stream format"));
        object(0);
        return m_out;
    }
    qsizetype pos() const { return m_pos; }

private:
    const char* take(qsizetype n)
    {
        // Comparing with the bytes left, not adding n to the position, keeps a huge length from
        // overflowing. Negative lengths, possible because stored 32-bit counts are signed, are
        // refused here too.
        if (n < 0 || n > m_data.size() - m_pos)
            throw EReadError(QStringLiteral("Stream read error"));
        const char* p = m_data.constData() + m_pos;
        m_pos += n;
        return p;
    }
    uint8_t byte() { return uint8_t(*take(1)); }
    template <typename V> V le()
    {
        V v;
        // Copied because a value may start at any offset, aligned or not.
        std::memcpy(&v, take(sizeof(V)), sizeof(V));
        return v;
    }
    uint8_t peek() const
    {
        // Looks without moving the cursor. As it raises at the end of the data, a loop waiting for
        // a zero byte cannot run past a record that is cut short.
        if (m_pos >= m_data.size())
            throw EReadError(QStringLiteral("Stream read error"));
        return uint8_t(m_data.at(m_pos));
    }
    QString shortString()
    {
        const uint8_t n = byte();
        return QString::fromUtf8(take(n), n);
    }
    // Shortest text that reads back the same, "." as the decimal point
    // whatever the locale (this unit stands apart from the runtime's formats).
    static QString number(double v)
    {
        // 0.1 survives 15 digits and prints as 0.1; a third does not read back equal from 15, so
        // it prints as 0.33333333333333331.
        const QString shortForm = QString::number(v, 'g', 15);
        return shortForm.toDouble() == v ? shortForm : QString::number(v, 'g', 17);
    }
    static QString indent(int level) { return QString(level * 2, QLatin1Char(' ')); }

    void object(int level)
    {
        if (level > StreamMaxDepth)
            throw EReadError(QStringLiteral("Components nested too deeply"));
        QString keyword = QStringLiteral("object");
        // An optional prefix byte has its high four bits set, which tells it from the length byte
        // of a class name shorter than 240. For example, $F1 gives "inherited" and $F4 "inline";
        // with both bits set, "inherited" wins.
        if ((peek() & 0xF0) == 0xF0) {
            const int flags = byte() & 0x0F;
            if (flags & 2)
                (void)integer(ValueType(byte()));
            keyword = flags & 1 ? QStringLiteral("inherited") : flags & 4 ? QStringLiteral("inline") : keyword;
        }
        const QString className = shortString();
        const QString name = shortString();
        m_out += indent(level) + keyword + QLatin1Char(' ') + (name.isEmpty() ? QString() : name + QStringLiteral(": ")) +
                 className + QStringLiteral("\r\n");
        while (peek() != 0) {
            const QString prop = shortString();
            m_out += indent(level + 1) + prop + QStringLiteral(" = ");
            // Value depth starts again at 0 for each property, so component nesting doesn't use up
            // the limit for lists.
            value(level + 1, 0);
            m_out += QStringLiteral("\r\n");
        }
        byte();
        while (peek() != 0)
            object(level + 1);
        byte();
        m_out += indent(level) + QStringLiteral("end\r\n");
    }

    int64_t integer(ValueType t)
    {
        switch (t) {
        case ValueType::Int8: return le<int8_t>();
        case ValueType::Int16: return le<int16_t>();
        case ValueType::Int32: return le<int32_t>();
        case ValueType::Int64: return le<int64_t>();
        default: throw EReadError(QStringLiteral("Invalid property value"));
        }
    }

    void quoted(const QString& s)
    {
        if (s.isEmpty()) {
            m_out += QStringLiteral("''");
            return;
        }
        bool inQuote = false;
        // Goes by UTF-16 unit: it's followed by a line feed becomes 'it''s'#10, and a character
        // outside the basic plane gives two # codes. The quote is closed before a code and
        // reopened after it, so a digit that follows stays separate: #10'5'.
        for (QChar c : s) {
            if (c.unicode() < 32 || c.unicode() > 126) {
                if (inQuote)
                    m_out += QLatin1Char('\'');
                inQuote = false;
                m_out += QLatin1Char('#') + QString::number(c.unicode());
            } else {
                if (!inQuote)
                    m_out += QLatin1Char('\'');
                inQuote = true;
                m_out += c == QLatin1Char('\'') ? QStringLiteral("''") : QString(c);
            }
        }
        if (inQuote)
            m_out += QLatin1Char('\'');
    }

    // level only sets the indentation of continued lines; depth counts nested values and is what
    // the limit tests.
    void value(int level, int depth)
    {
        if (depth > StreamMaxDepth)
            throw EReadError(QStringLiteral("Values nested too deeply"));
        const auto t = ValueType(byte());
        switch (t) {
        case ValueType::Int8:
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64: m_out += QString::number(integer(t)); return;
        case ValueType::Extended: {
            uint8_t b[10];
            std::memcpy(b, take(10), 10);
            // Goes through a double, so digits beyond a double's precision don't reach the text.
            m_out += number(ExtendedToDouble(b));
            return;
        }
        case ValueType::Double:
        case ValueType::Date: {
            const uint64_t bits = le<uint64_t>();
            double d;
            std::memcpy(&d, &bits, 8);
            m_out += number(d) + (t == ValueType::Date ? QStringLiteral("d") : QString());
            return;
        }
        case ValueType::Single: {
            const uint32_t bits = le<uint32_t>();
            float f;
            std::memcpy(&f, &bits, 4);
            // Widened before formatting, so a single holding 0.1 prints as 0.10000000149011612s.
            m_out += number(double(f)) + QLatin1Char('s');
            return;
        }
        // Stored as a whole number of ten-thousandths: 12500 prints as 1.25c.
        case ValueType::Currency: m_out += number(double(le<int64_t>()) / 10000.0) + QLatin1Char('c'); return;
        case ValueType::String: {
            const uint8_t n = byte();
            quoted(QString::fromUtf8(take(n), n));
            return;
        }
        case ValueType::LString:
        case ValueType::UTF8String: {
            const int32_t n = le<int32_t>();
            quoted(QString::fromUtf8(take(n), n));
            return;
        }
        case ValueType::WString: {
            const int32_t n = le<int32_t>();
            // The count is in two-byte units, hence the halving. It must be tested before the
            // string is allocated, since take() would only notice a false count afterwards.
            if (n < 0 || n > (m_data.size() - m_pos) / 2)
                throw EReadError(QStringLiteral("Stream read error"));
            QString s(n, QChar());
            for (int32_t i = 0; i < n; ++i)
                s[i] = QChar(le<uint16_t>());
            quoted(s);
            return;
        }
        case ValueType::Ident: m_out += shortString(); return;
        case ValueType::False: m_out += QStringLiteral("False"); return;
        case ValueType::True: m_out += QStringLiteral("True"); return;
        case ValueType::Nil: m_out += QStringLiteral("nil"); return;
        // Reached only for a property's own value; inside a list a zero byte ends the list
        // instead.
        case ValueType::Null: m_out += QStringLiteral("nil"); return;
        case ValueType::Binary: {
            const int32_t n = le<int32_t>();
            const char* p = take(n);
            m_out += QLatin1Char('{');
            // Rows hold 32 bytes: 40 bytes give one row of 64 hex digits and one of 16, and an
            // empty value prints as {}.
            for (int32_t i = 0; i < n; i += 32) {
                m_out += QStringLiteral("\r\n") + indent(level + 1);
                m_out += QString::fromLatin1(QByteArray(p + i, std::min<int32_t>(32, n - i)).toHex().toUpper());
            }
            m_out += QLatin1Char('}');
            return;
        }
        case ValueType::Set: {
            QStringList names;
            // Names are short strings, so the closing zero is also an empty name's length byte; an
            // empty name can't be a member.
            while (peek() != 0)
                names << shortString();
            byte();
            m_out += QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
            return;
        }
        case ValueType::List: {
            m_out += QLatin1Char('(');
            while (peek() != 0) {
                m_out += QStringLiteral("\r\n") + indent(level + 1);
                value(level + 1, depth + 1);
            }
            byte();
            m_out += QLatin1Char(')');
            return;
        }
        case ValueType::Collection: {
            m_out += QLatin1Char('<');
            while (peek() != 0) {
                const uint8_t b = peek();
                if (b == uint8_t(ValueType::Int8) || b == uint8_t(ValueType::Int16) || b == uint8_t(ValueType::Int32)) {
                    m_out += QStringLiteral("\r\n") + indent(level + 1) + QLatin1Char('[') +
                             QString::number(integer(ValueType(byte()))) + QLatin1Char(']');
                }
                m_out += QStringLiteral("\r\n") + indent(level + 1) + QStringLiteral("item");
                while (peek() != 0) {
                    const QString prop = shortString();
                    m_out += QStringLiteral("\r\n") + indent(level + 2) + prop + QStringLiteral(" = ");
                    value(level + 2, depth + 1);
                }
                byte();
                m_out += QStringLiteral("\r\n") + indent(level + 1) + QStringLiteral("end");
            }
            byte();
            m_out += QLatin1Char('>');
            return;
        }
        }
        // A type byte outside the enumeration, such as 22, matches no case and ends up here.
        throw EReadError(QStringLiteral("Invalid property value"));
    }

    // A reference, not a copy: the data must outlive the converter and stay unchanged meanwhile.
    const QByteArray& m_data;
    qsizetype m_pos;
    QString m_out;
};

} // namespace

QString ObjectBinaryToText(const QByteArray& data, qsizetype& pos)
{
    TextConverter c(data, pos);
    const QString text = c.convert();
    // Reached only after a whole record was converted; on an error the caller's pos keeps its old
    // value.
    pos = c.pos();
    return text;
}

} // namespace plat

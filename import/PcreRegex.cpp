/*
 * Compiles a pattern into PCRE2 code and runs it on UTF-8 copies of the subject. The constructor
 * fills m_code and m_matchData together or leaves both null, so Match needs to test nothing but
 * m_code to tell whether it can run.
 */
#include "import/PcreRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

TPcreRegex::TPcreRegex(const QString& pattern) : m_pattern(pattern)
{
    // An empty pattern compiles nothing and sets no error: IsValid is false while ErrorText stays
    // empty.
    if (pattern.isEmpty())
        return;
    const QByteArray utf8 = pattern.toUtf8();
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.constData()), PCRE2_SIZE(utf8.size()),
                                     PCRE2_UTF, &error, &offset, nullptr);
    if (!code) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(error, buffer, sizeof buffer);
        m_error = QString::fromUtf8(reinterpret_cast<const char*>(buffer));
        return;
    }
    m_code = code;
    // Match writes its offsets into this one block although it is const, so calls on the same
    // object must not overlap.
    m_matchData = pcre2_match_data_create_from_pattern(code, nullptr);
    if (!m_matchData) {
        pcre2_code_free(code);
        m_code = nullptr;
        m_error = QStringLiteral("out of memory");
    }
}

TPcreRegex::~TPcreRegex()
{
    if (m_matchData)
        pcre2_match_data_free(static_cast<pcre2_match_data*>(m_matchData));
    if (m_code)
        pcre2_code_free(static_cast<pcre2_code*>(m_code));
}

bool TPcreRegex::Match(const QString& subject, QString& matched, bool notEmpty) const
{
    if (!m_code)
        return false;
    const QByteArray utf8 = subject.toUtf8();
    auto* md = static_cast<pcre2_match_data*>(m_matchData);
    const int rc = pcre2_match(static_cast<pcre2_code*>(m_code), reinterpret_cast<PCRE2_SPTR>(utf8.constData()),
                               PCRE2_SIZE(utf8.size()), 0, notEmpty ? PCRE2_NOTEMPTY : 0, md, nullptr);
    if (rc < 1 || pcre2_get_ovector_count(md) < 1)
        return false;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    // Byte offsets into utf8, not positions in subject; a \K inside a lookahead can put start
    // behind end.
    const PCRE2_SIZE start = ov[0], end = ov[1];
    if (start > end || end > PCRE2_SIZE(utf8.size()))
        return false;
    matched = QString::fromUtf8(utf8.constData() + start, qsizetype(end - start));
    return true;
}

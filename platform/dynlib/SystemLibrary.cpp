#include "platform/dynlib/SystemLibrary.h"

#include <dlfcn.h>

namespace plat {

SystemLibrary::SystemLibrary(const char* soname) : m_soname(QString::fromUtf8(soname))
{
    if (m_soname.isEmpty() || m_soname.contains(QLatin1Char('/'))) {
        m_openError = QStringLiteral("not a library name");
        return;
    }
    // RTLD_LOCAL: its symbols must not stand in for anything else's.
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        m_openError = why ? QString::fromLocal8Bit(why) : QStringLiteral("not found");
    }
}

void* SystemLibrary::symbol(const char* name)
{
    if (!m_handle)
        return nullptr;
    dlerror();
    // Searches the library and the libraries it depends on (g_object_unref
    // lies in GObject, not in libgsf).
    void* p = dlsym(m_handle, name);
    if (!p) {
        if (!m_missing.isEmpty())
            m_missing += QStringLiteral(", ");
        m_missing += QLatin1String(name);
    }
    return p;
}

QString SystemLibrary::error() const
{
    if (!m_handle)
        return QStringLiteral("The system library %1 cannot be loaded (%2)").arg(m_soname, m_openError);
    if (!m_missing.isEmpty())
        return QStringLiteral("The system library %1 lacks %2").arg(m_soname, m_missing);
    return QString();
}

} // namespace plat

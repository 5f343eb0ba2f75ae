#pragma once
// A system library opened by its soname on first use rather than linked, so
// that a program start does not pay for it and its dependencies (libcups
// brings GnuTLS, Kerberos and Avahi; libgsf brings GIO and libxml2).
//
// Only a bare soname is accepted ("libcups.so.2"): the loader's own search
// path decides where it lies, never a folder that input could name. The
// library stays loaded to the end of the process: nothing may call into it
// after an unload, and the libraries it brings keep global state.
#include <QString>

namespace plat {

class SystemLibrary {
public:
    explicit SystemLibrary(const char* soname);
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // Binds an entry point; a missing one leaves fn null and fails ok().
    template <class F>
    void bind(F*& fn, const char* name)
    {
        fn = reinterpret_cast<F*>(symbol(name));
    }
    // True when the library opened and every bound entry point was found.
    bool ok() const { return m_handle && m_missing.isEmpty(); }
    // What went wrong, for a message: the library or the entry points missing.
    QString error() const;

private:
    void* symbol(const char* name);

    QString m_soname;
    void* m_handle = nullptr;
    QString m_openError;
    QString m_missing;
};

// The entry point table of a library, and what is missing ("" when none).
template <class Api>
struct LoadedLibrary {
    Api api{};
    QString error;
};

// Opens soname and fills the table with bind(lib, api); meant for a static
// local, so that each library is opened once per process.
template <class Api, class Bind>
LoadedLibrary<Api> OpenSystemLibrary(const char* soname, Bind&& bind)
{
    LoadedLibrary<Api> l;
    SystemLibrary lib(soname);
    bind(lib, l.api);
    l.error = lib.error();
    return l;
}

} // namespace plat

#pragma once
// The entry points of libcups the CUPS spooler calls, opened on first use:
// the program does not link libcups, whose dependencies (GnuTLS, Kerberos,
// Avahi) would otherwise load at every start.
#include <cups/adminutil.h>
#include <cups/cups.h>

#include <QString>

namespace plat {

struct CupsApi {
    decltype(&::cupsLastErrorString) cupsLastErrorString;
    decltype(&::cupsServer) cupsServer;
    decltype(&::ippPort) ippPort;
    decltype(&::httpAssembleURIf) httpAssembleURIf;
    decltype(&::httpConnect2) httpConnect2;
    decltype(&::httpClose) httpClose;
    decltype(&::ippNewRequest) ippNewRequest;
    decltype(&::ippAddString) ippAddString;
    decltype(&::ippAddStrings) ippAddStrings;
    decltype(&::ippDelete) ippDelete;
    decltype(&::ippGetStatusCode) ippGetStatusCode;
    decltype(&::ippFindAttribute) ippFindAttribute;
    decltype(&::ippFirstAttribute) ippFirstAttribute;
    decltype(&::ippNextAttribute) ippNextAttribute;
    decltype(&::ippGetName) ippGetName;
    decltype(&::ippGetCount) ippGetCount;
    decltype(&::ippGetInteger) ippGetInteger;
    decltype(&::ippGetString) ippGetString;
    decltype(&::cupsDoRequest) cupsDoRequest;
    decltype(&::cupsCreateJob) cupsCreateJob;
    decltype(&::cupsStartDocument) cupsStartDocument;
    decltype(&::cupsWriteRequestData) cupsWriteRequestData;
    decltype(&::cupsFinishDocument) cupsFinishDocument;
    decltype(&::cupsCancelJob2) cupsCancelJob2;
    decltype(&::cupsGetJobs2) cupsGetJobs2;
    decltype(&::cupsFreeJobs) cupsFreeJobs;
    // Deprecated in libcups 2 but its only way to run the server's device
    // discovery (what "lpinfo -v" does).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    decltype(&::cupsGetDevices) cupsGetDevices;
#pragma GCC diagnostic pop
};

// libcups ("libcups.so.2"), opened once; null when it cannot be opened or
// lacks an entry point, with the reason in error.
const CupsApi* LoadCupsApi(QString* error = nullptr);

} // namespace plat

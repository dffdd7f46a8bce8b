// The error reporter, the state dump and the trace channel.
#include "shell/ErrorReport.h"

void ReportError(const char* /*file*/, int /*line*/, int32_t /*result*/, const char* /*text*/,
                 bool /*show*/) {}
void ReportErrorFormat(const char* /*file*/, int /*line*/, int32_t /*result*/, bool /*show*/,
                       const char* /*format*/, ...) {}
void DumpStates() {}
void Trace(const char* /*file*/, int /*line*/, const char* /*text*/) {}

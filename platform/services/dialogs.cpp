/*
 * Formats a DateTime through a bounded buffer; 5 March 2024, 09:07:02 gives "03/05/2024 09:07:02".
 */
#include "platform/services/dialogs.h"

#include <cstdio>

namespace lk {

std::string date_time_text(const DateTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute, t.second);
    return buf;
}

}  // namespace lk

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/texts/ReportFields.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "core/Journal.h"
#include "core/WholeFile.h"
#include "format/Json.h"
#include "format/JsonReader.h"

namespace cli {

std::string ReportFieldsPath() {
    const std::string journal = JournalPathOfEnvironment();
    const std::size_t slash = journal.rfind('/');
    return slash == std::string::npos ? std::string() : journal.substr(0, slash) + "/report.json";
}

ReportFields LoadReportFields(const std::string& path) {
    ReportFields fields;
    std::ifstream in(path);
    if (path.empty() || !in) {
        return fields;
    }
    std::stringstream text;
    text << in.rdbuf();
    const format::JsonRead read = format::ReadJson(text.str());
    if (!read.value) {
        return fields;
    }
    const auto take = [&](const char* key, std::string& into) {
        const format::JsonValue* value = read.value->Find(key);
        if (value != nullptr && value->type == format::JsonValue::Type::String) {
            into = value->text;
        }
    };
    take("site", fields.site);
    take("meter", fields.meter);
    take("engineer", fields.engineer);
    return fields;
}

int SaveReportFields(const std::string& path, const ReportFields& fields) {
    const std::size_t slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos) {
        return ENOENT;
    }
    const std::string folder = path.substr(0, slash);
    for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string step = folder.substr(0, at);
        if (mkdir(step.c_str(), 0755) != 0 && errno != EEXIST) {
            return errno;
        }
        if (at == std::string::npos) {
            break;
        }
    }
    return ReplaceFile(path, "{\"site\": " + format::JsonString(fields.site) +
                                 ", \"meter\": " + format::JsonString(fields.meter) +
                                 ", \"engineer\": " + format::JsonString(fields.engineer) + "}\n");
}

}  // namespace cli

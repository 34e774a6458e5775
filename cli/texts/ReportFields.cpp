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

namespace {

// The keys of report.json; "meter" is the tag's, as it was before there was a panel.
std::vector<std::pair<const char*, std::string*>> Keys(ReportFields& f) {
    return {{"site", &f.site},         {"panel", &f.panel},      {"meter", &f.tag},
            {"maker", &f.maker},       {"model", &f.model},      {"serial", &f.serial},
            {"engineer", &f.engineer}, {"customer", &f.customer}};
}

}  // namespace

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
    for (const auto& [key, field] : Keys(fields)) {
        take(key, *field);
    }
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
    std::string text;
    ReportFields copy = fields;
    for (const auto& [key, field] : Keys(copy)) {
        text += (text.empty() ? "{" : ", ") + format::JsonString(key) + ": " +
                format::JsonString(*field);
    }
    return ReplaceFile(path, text + "}\n");
}

std::optional<std::vector<std::string>> PerMeter(const std::string& value, std::size_t meters,
                                                 bool eachOwn) {
    if (meters <= 1) {
        return std::vector<std::string>{value};
    }
    if (value.empty()) {
        return std::vector<std::string>(meters);
    }
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t comma = value.find(',', at);
        std::string part = value.substr(at, comma == std::string::npos ? comma : comma - at);
        const std::size_t begin = part.find_first_not_of(' ');
        const std::size_t end = part.find_last_not_of(' ');
        parts.push_back(begin == std::string::npos ? std::string()
                                                   : part.substr(begin, end - begin + 1));
        if (comma == std::string::npos) {
            break;
        }
        at = comma + 1;
    }
    if (parts.size() == meters) {
        return parts;
    }
    if (eachOwn) {
        return std::nullopt;
    }
    return std::vector<std::string>(meters, value);
}

}  // namespace cli

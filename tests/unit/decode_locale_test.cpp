// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/PollRecord.h"
#include "format/Json.h"
#include "format/Number.h"
#include "meter/MeasurementDecoder.h"
#include "meter/PollingRules.h"
#include "meter/Reading.h"
#include "meter/SystemParams.h"
#include "res/resource.h"
#include "tests/unit/control_text_print.h"

namespace {

// Texts must carry a decimal point even when the process runs under a locale whose decimal
// separator is a comma, as Qt sets the user's locale at start-up.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        const char* current = std::setlocale(LC_ALL, nullptr);
        previous_ = current != nullptr ? current : "C";
        if (SelectCommaLocale() || (BuildGermanLocale() && SelectCommaLocale())) {
            return;
        }
        std::setlocale(LC_ALL, previous_.c_str());
        GTEST_SKIP() << "no comma-decimal locale installed, and none could be built";
    }

    static bool SelectCommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                 "ru_RU.UTF-8", "nl_NL.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8"}) {
            if (std::setlocale(LC_ALL, name) != nullptr &&
                std::string(std::localeconv()->decimal_point) == ",") {
                return true;
            }
        }
        return false;
    }

    // Machines rarely have a German locale compiled; with the locale sources (package
    // "locales") one can be built into a private directory that LOCPATH points at.
    static bool BuildGermanLocale() {
        if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE")) {
            return false;
        }
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / "metermonitor-test-locales";
        std::error_code ignored;
        std::filesystem::create_directories(dir, ignored);
        const std::string command =
            "localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 && !std::filesystem::exists(dir / "de_DE.UTF-8")) {
            return false;
        }
        return setenv("LOCPATH", dir.c_str(), 1) == 0;
    }
    void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

private:
    std::string previous_;
};

TEST_F(CommaLocale, TextsUseTheCLocale) {
    // Precondition: plain printf really is affected here.
    char plain[16];
    std::snprintf(plain, sizeof plain, "%.2f", 1.5);
    ASSERT_STREQ(plain, "1,50");

    std::array<std::uint8_t, 82> block{};
    block[0] = 0x55;  // register 0: 22000
    block[1] = 0xF0;
    block[10] = 0x21;  // register 5: 8660
    block[11] = 0xD4;
    const auto texts = DecodeMeasurementTexts(block.data(), 1, 1, 4);
    EXPECT_EQ(texts.front(), (ControlText{IDC_VOLT_A, "220.00 V"}));
    EXPECT_EQ(texts[4], (ControlText{IDC_PF_A, "0.8660"}));
    EXPECT_EQ(FormatFrequency(50.0), "50.000 Hz");
    EXPECT_EQ(FormatActivePower(1234567.0), "1.2346 MW");
    EXPECT_EQ(FailedPercentText(3, 1), "33.3333");
    EXPECT_EQ(SystemParamSummary(2, 1, 1000), "2,1,1000");
}

// The records of the log and of meterctl, under the same locale.
TEST_F(CommaLocale, RecordsUseThePoint) {
    EXPECT_EQ(format::Fixed(1.5, 2), "1.50");
    EXPECT_EQ(format::JsonNumber(0.95), "0.95");
    std::array<std::uint8_t, 82> block{};
    block[0] = 0x55;  // register 0: 22000
    block[1] = 0xF0;
    meter::SettingsBlock settings;
    settings.pt = 1;
    settings.ct = 1;
    const meter::Reading reading = meter::BuildReading(settings, block.data(), 4);
    PollRecord record;
    record.ok = true;
    record.reading = &reading;
    const std::string line = CsvRecordLine(record);
    EXPECT_NE(line.find(",220.00,"), std::string::npos) << line;
    EXPECT_EQ(line.find("220,00"), std::string::npos) << line;
}

}  // namespace

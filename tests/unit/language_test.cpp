// SPDX-License-Identifier: GPL-3.0-or-later
// The English translation: complete, free of Chinese, with the formats' conversions intact,
// what the program loads, and what meterctl says in its lines (its rule for the capital the
// window starts a text with); the command line and its help in both languages.

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>
#include <cctype>
#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

#include "app/CMeterMonitorApp.h"
#include "app/CommandLineHelp.h"
#include "res/Texts.h"
#include "ui/Language.h"
#include "words/English.h"
#include "words/FrameWords.h"
#include "words/ReasonWords.h"
#include "words/WiringWords.h"

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

// The text of the element just started; lupdate writes a carriage return as <byte value="xd"/>.
QString ReadText(QXmlStreamReader& xml) {
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::Characters:
                text += xml.text();
                break;
            case QXmlStreamReader::StartElement:
                ++depth;
                if (xml.name() == u"byte") {
                    // "xd": hexadecimal after an x.
                    const QString value =
                        xml.attributes().value(QStringLiteral("value")).toString().mid(1);
                    text += QChar(value.toUShort(nullptr, 16));
                }
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            default:
                break;
        }
    }
    return text;
}

QList<Message> ReadTranslationFile() {
    QFile file(QStringLiteral(MM_TRANSLATION_FILE));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto name = xml.name();
        if (name == u"name") {
            context = xml.readElementText();
        } else if (name == u"message") {
            message = {context, {}, {}, false};
        } else if (name == u"source") {
            message.source = ReadText(xml);
        } else if (name == u"translation") {
            message.finished = xml.attributes().value(QStringLiteral("type")).isEmpty();
            message.translation = ReadText(xml);
            messages << message;
        }
    }
    return xml.hasError() ? QList<Message>{} : messages;
}

// Chinese characters, CJK punctuation and fullwidth forms.
bool HasChinese(const QString& text) {
    static const QRegularExpression chinese(
        QStringLiteral("[\\x{2E80}-\\x{9FFF}\\x{F900}-\\x{FAFF}\\x{FE30}-\\x{FE4F}"
                       "\\x{FF00}-\\x{FFEF}]"));
    return text.contains(chinese);
}

// The printf conversions of a format, in order.
QStringList Conversions(const QString& format) {
    static const QRegularExpression conversion(
        QStringLiteral("%[-+ #0]*[0-9]*(?:\\.[0-9]+)?(?:hh|h|ll|l)?[diouxXeEfgGcsp%]"));
    QStringList found;
    for (const QRegularExpressionMatch& m : conversion.globalMatch(format)) {
        found << m.captured();
    }
    return found;
}

// The terminal's own count of columns (glibc), to hold the help text against.
int TerminalWidth(const QString& text) {
    const std::wstring wide = text.toStdWString();
    return wcswidth(wide.c_str(), wide.size());
}

QString ParsedMessage(const QStringList& args) {
    StartOptions options;
    QString message;
    ParseCommandLine(QStringList{QStringLiteral("metermonitor")} + args, options, message);
    return message;
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT
private slots:
    void translationFileIsCompleteAndKeepsTheFormats() {
        const QList<Message> messages = ReadTranslationFile();
        QVERIFY2(messages.size() > 100, "the translation file cannot be read");
        for (const Message& m : messages) {
            const QString where = m.context + QStringLiteral(": ") + m.source;
            QVERIFY2(m.finished && !m.translation.isEmpty(), qPrintable(where));
            QVERIFY2(!HasChinese(m.translation),
                     qPrintable(where + QStringLiteral(" -> ") + m.translation));
            QCOMPARE(Conversions(m.translation), Conversions(m.source));
        }
    }

    // What the program loads is what the file says.
    void programLoadsTheTranslationFile() {
        QVERIFY(UseLanguage(Language::English));
        QCOMPARE(CurrentLanguage(), Language::English);
        int texts = 0;
        for (const Message& m : ReadTranslationFile()) {
            if (m.context == u"Texts") {
                QCOMPARE(Tr(m.source.toUtf8().constData()), m.translation);
                ++texts;
            }
        }
        QVERIFY(texts > 50);
        QVERIFY(UseLanguage(Language::Chinese));
        QCOMPARE(Tr(texts::kRun), QStringLiteral("运行"));
        QCOMPARE(TrText(texts::kParityFailedHostEven),
                 std::string("改变校验方式不成功\n本机串口已改为偶校验"));
    }

    // meterctl takes the window's English inside its lines: an ordinary first word loses its
    // capital, a word in capitals keeps it.
    void meterctlLowersOnlyAnOrdinaryFirstWord_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("meterctl");
        QTest::newRow("word") << "No reply"
                              << "no reply";
        QTest::newRow("article") << "A reply cut short"
                                 << "a reply cut short";
        QTest::newRow("article before capitals") << "A CT on another phase"
                                                 << "a CT on another phase";
        QTest::newRow("abbreviation") << "CT of phase B reversed (S1/S2 swapped)"
                                      << "CT of phase B reversed (S1/S2 swapped)";
        QTest::newRow("plural abbreviation") << "CTs of A and B swapped"
                                             << "CTs of A and B swapped";
        QTest::newRow("symbol") << "S = V × I"
                                << "S = V × I";
        QTest::newRow("formula") << "P² + Q² = S²"
                                 << "P² + Q² = S²";
        QTest::newRow("phase") << "A"
                               << "A";
        QTest::newRow("pair") << "AB"
                              << "AB";
        QTest::newRow("small already") << "address 1: function 43"
                                       << "address 1: function 43";
        QTest::newRow("no letter") << "|PF|"
                                   << "|PF|";
        QTest::newRow("empty") << ""
                               << "";
    }

    void meterctlLowersOnlyAnOrdinaryFirstWord() {
        QFETCH(QString, window);
        QFETCH(QString, meterctl);
        QCOMPARE(QString::fromStdString(InLine(window.toStdString())), meterctl);
    }

    // Each failure and each exception name reads in the window as meterctl prints it, read
    // without the application's translator; the window starts the text with a capital.
    void failureWordsAreMeterctls() {
        QVERIFY(UseLanguage(Language::English));
        std::vector<ReplyVerdict> verdicts;
        for (const ReasonRow& row : ReasonRows()) {
            if (row.reason != FailureReason::None) {
                verdicts.push_back({row.reason, 2, 7});
            }
        }
        for (int code = 0; code <= 0xFF; ++code) {
            verdicts.push_back({FailureReason::Exception, std::uint8_t(code), 0});
        }
        verdicts.push_back({FailureReason::LateReply, 0, 1, 300, true});
        for (const ReplyVerdict& verdict : verdicts) {
            const std::string window = FailureShortText(verdict, TrText);
            QVERIFY2(std::isupper(static_cast<unsigned char>(window[0])), window.c_str());
            QCOMPARE(QString::fromStdString(ReasonWords(verdict)),
                     QString::fromStdString(InLine(window)));
        }
        QCOMPARE(QString::fromStdString(ReasonWords({FailureReason::LateReply, 0, 1, 300, true})),
                 QStringLiteral(
                     "a late reply, after the 300 ms wait (the gateway adds a delay of its own)"));
        QCOMPARE(QString::fromStdString(ReasonWords({FailureReason::Exception, 2})),
                 QStringLiteral("exception 2 (illegal data address)"));
        QCOMPARE(QString::fromStdString(ReasonWords({FailureReason::None})),
                 QStringLiteral("reply found"));
        QVERIFY(UseLanguage(Language::Chinese));
        QCOMPARE(QString::fromStdString(FailureShortText({FailureReason::NoReply}, TrText)),
                 QStringLiteral("无应答"));
        QCOMPARE(QString::fromStdString(ReasonWords({FailureReason::NoReply})),
                 QStringLiteral("no reply"));
    }

    // The traffic view's verdict of an exchange reads in its English as meterctl's trace says
    // it, but for the capital the window starts a failure with.
    void exchangeVerdictIsMeterctls() {
        QVERIFY(UseLanguage(Language::English));
        std::vector<ExchangeRecord> records(5);
        records[0].searched = true;
        records[0].found = 8;
        records[0].verdict = {FailureReason::None};
        records[1].searched = false;
        records[1].verdict = {FailureReason::None};
        records[2].searched = false;
        records[2].verdict = {FailureReason::PortError};
        records[3].searched = true;
        records[3].verdict = {FailureReason::NoReply};
        records[4].searched = true;
        records[4].verdict = {FailureReason::Exception, 2};
        const char* meterctl[] = {"reply found at offset 8", "not examined", "port error",
                                  "no reply", "exception 2 (illegal data address)"};
        for (std::size_t i = 0; i < records.size(); ++i) {
            QCOMPARE(QString::fromStdString(ExchangeVerdictWords(records[i])),
                     QString::fromLatin1(meterctl[i]));
            QCOMPARE(QString::fromStdString(InLine(ExchangeVerdictText(records[i], TrText))),
                     QString::fromLatin1(meterctl[i]));
        }
        QVERIFY(UseLanguage(Language::Chinese));
    }

    // What a frame says reads in the window's English as meterctl's words say it.
    void frameWordsAreMeterctls() {
        QVERIFY(UseLanguage(Language::English));
        for (std::size_t kind = 0; kind < kFrameKindCount; ++kind) {
            for (std::uint8_t code : {std::uint8_t{2}, std::uint8_t{0x55}}) {
                FrameSummary summary;
                summary.kind = FrameKind(kind);
                summary.address = 17;
                summary.function = 3;
                summary.first = 0x030A;
                summary.count = 19;
                summary.value = 9600;
                summary.exceptionCode = code;
                QCOMPARE(QString::fromStdString(FrameSummaryText(summary, TrText)),
                         QString::fromStdString(FrameSummaryWords(summary)));
            }
        }
        QVERIFY(UseLanguage(Language::Chinese));
    }

    // The wiring check's words read in the window as meterctl prints them, every advice with
    // every suspect; the window starts each text with a capital.
    void wiringWordsAreMeterctls() {
        QVERIFY(UseLanguage(Language::English));
        const auto same = [](const std::string& window, const std::string& words) {
            QVERIFY2(window.empty() || !std::islower(static_cast<unsigned char>(window[0])),
                     window.c_str());
            QCOMPARE(QString::fromStdString(InLine(window)), QString::fromStdString(words));
        };
        using namespace meter;
        for (std::size_t v = 0; v < kVerdictCount; ++v) {
            same(VerdictText(Verdict(v), TrText), VerdictWords(Verdict(v)));
        }
        for (const WiringCheck check : AllWiringChecks()) {
            same(CheckText(check, TrText), CheckWords(check));
        }
        for (std::size_t figure = 0; figure < kFigureCount; ++figure) {
            same(FigureText(Figure(figure), TrText), FigureWords(Figure(figure)));
        }
        for (std::size_t subject = 0; subject < kSubjectCount; ++subject) {
            same(SubjectText(Subject(subject), TrText), SubjectWords(Subject(subject)));
            for (std::size_t advice = 0; advice < kAdviceCount; ++advice) {
                same(AdviceText(Advice(advice), Subject(subject), TrText),
                     AdviceWords(Advice(advice), Subject(subject)));
            }
        }
        QCOMPARE(QString::fromStdString(AdviceWords(Advice::CtReversed, Subject::B)),
                 QStringLiteral("CT of phase B reversed (S1/S2 swapped)"));
        QCOMPARE(QString::fromStdString(AdviceWords(Advice::CurrentOnWrongPhase, Subject::Meter)),
                 QStringLiteral("a CT on another phase, or a load of low power factor"));
        QCOMPARE(QString::fromStdString(CheckWords(WiringCheck::ApparentPower)),
                 QStringLiteral("S = V × I"));
        // The formula as the Chinese writes it, not spelt in ASCII.
        QCOMPARE(QString::fromStdString(CheckWords(WiringCheck::PowerTriangle)),
                 QStringLiteral("P² + Q² = S²"));
        QCOMPARE(QString::fromStdString(AdviceText(Advice::CtsSwapped, Subject::AB, TrText)),
                 QStringLiteral("CTs of A and B swapped (or on the wrong phases)"));
        QVERIFY(UseLanguage(Language::Chinese));
        QCOMPARE(QString::fromStdString(AdviceText(Advice::CtReversed, Subject::B, TrText)),
                 QStringLiteral("B相CT接反（S1/S2对调）"));
    }

    void switches_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("language");  // -1: none given
        QTest::addColumn<bool>("last");
        QTest::addColumn<bool>("service");
        const int run = int(CommandLineResult::Run);
        const int error = int(CommandLineResult::Error);
        const int en = int(Language::English);
        const int zh = int(Language::Chinese);
        QTest::newRow("none") << QStringList{} << run << -1 << false << false;
        QTest::newRow("english") << QStringList{"--lang", "en"} << run << en << false << false;
        QTest::newRow("chinese, joined") << QStringList{"--lang=zh"} << run << zh << false << false;
        QTest::newRow("last, service")
            << QStringList{"--last", "--service"} << run << -1 << true << true;
        QTest::newRow("unknown language")
            << QStringList{"--lang", "fr"} << error << -1 << false << false;
        QTest::newRow("language missing") << QStringList{"--lang"} << error << -1 << false << false;
    }

    void switches() {
        QFETCH(QStringList, args);
        QFETCH(int, result);
        QFETCH(int, language);
        QFETCH(bool, last);
        QFETCH(bool, service);
        const QStringList all = QStringList{QStringLiteral("metermonitor")} + args;
        StartOptions options;
        QString message;
        QCOMPARE(int(ParseCommandLine(all, options, message)), result);
        if (result == int(CommandLineResult::Error)) {
            QVERIFY(!message.isEmpty());
            QVERIFY(!LanguageArgument(all));
            return;
        }
        QCOMPARE(options.language ? int(*options.language) : -1, language);
        QCOMPARE(LanguageArgument(all) ? int(*LanguageArgument(all)) : -1, language);
        QCOMPARE(options.last, last);
        QCOMPARE(options.service, service);
    }

    // Only what comes before "--" is an option.
    void languageAfterTheEndOfOptionsIsNone() {
        QVERIFY(!LanguageArgument({"metermonitor", "--", "--lang", "en"}));
    }

    void helpLinesUpInTerminalColumns_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("chinese") << int(Language::Chinese);
        QTest::newRow("english") << int(Language::English);
    }

    // The descriptions start in one column as a terminal counts them (a Chinese character
    // takes two), continue there, and no line is wider than 80 columns.
    void helpLinesUpInTerminalColumns() {
        QFETCH(int, language);
        if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
            QSKIP("no C.UTF-8 locale to count terminal columns with");
        }
        QVERIFY(UseLanguage(Language(language)));
        const QString help = ParsedMessage({QStringLiteral("--help")});
        QVERIFY(UseLanguage(Language::Chinese));
        const QStringList lines = help.split(u'\n');
        QList<int> starts;
        int options = 0;
        for (const QString& line : lines) {
            QVERIFY2(TerminalWidth(line) >= 0, qPrintable(line));
            QVERIFY2(TerminalWidth(line) <= 80, qPrintable(line));
            QCOMPARE(DisplayWidth(line), TerminalWidth(line));
            if (line.startsWith(QStringLiteral("  -"))) {
                ++options;
                // The names end at the first run of two blanks.
                const qsizetype gap = line.indexOf(QStringLiteral("  "), 2);
                qsizetype text = gap;
                while (text < line.size() && line[text] == u' ') {
                    ++text;
                }
                starts << TerminalWidth(line.left(text));
            } else if (line.startsWith(QStringLiteral("    "))) {
                starts << TerminalWidth(line.left(line.size() - line.trimmed().size()));
            }
        }
        QCOMPARE(options, 9);
        QVERIFY(starts.size() > options);
        for (int start : starts) {
            QCOMPARE(start, starts.first());
        }
        QVERIFY(help.contains(language == int(Language::English) ? QStringLiteral("<port>")
                                                                 : QStringLiteral("<串行口>")));
    }

    // Chinese breaks between characters but keeps a closing mark with the one before it;
    // English breaks between words.
    void helpWraps_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("chinese") << QStringLiteral("甲乙丙，丁")
                                 << QStringList{"  -x  甲乙", "      丙，丁"};
        QTest::newRow("english") << QStringLiteral("one two three")
                                 << QStringList{"  -x  one two", "      three"};
        QTest::newRow("mixed") << QStringLiteral("USB转换器")
                               << QStringList{"  -x  USB转换", "      器"};
    }

    void helpWraps() {
        QFETCH(QString, description);
        QFETCH(QStringList, expected);
        const QString help =
            FormatHelp(QStringLiteral("u"), QStringLiteral("d"), QStringLiteral("h"),
                       {{QStringLiteral("-x"), description}}, 13);
        QCOMPARE(help.split(u'\n').mid(4, expected.size()), expected);
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    LanguageTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "language_test.moc"

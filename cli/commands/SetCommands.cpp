// SPDX-License-Identifier: GPL-3.0-or-later
// set and accuracy: the settings read, one write with the window's frame, the settings read
// where the meter should then answer; the write journaled with both reads.

#include "cli/commands/CommandJournal.h"
#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/commands/SettingWrite.h"
#include "cli/session/MeterReading.h"
#include "cli/texts/CliText.h"
#include "words/PortWords.h"

namespace cli {

namespace {

int WriteOne(const CliOptions& o, MeterSession& session, Journal& journal, const Setting& setting) {
    const ExchangeOutcome before = ReadSettings(session, o, o.address, o.Retries());
    if (!before.ok) {
        const int status = ReportFailure(session, o.address, "the settings read", before);
        Note("nothing was written");
        return status;
    }
    CommandJournal record(journal, meter::ParseSettingsBlock(before.Data()));
    const LinePlace place{o.address, session.Baud(), session.Parity()};
    const WriteProof proof = WriteSetting(o, session, place, setting, record);
    switch (proof.outcome) {
        case WriteProof::Outcome::Took:
            Out(MeterAt(session, proof.at.address) + " now holds\n" + SettingsTable(*proof.after));
            return kExitOk;
        case WriteProof::Outcome::PortError:
            Note(PortErrorWords(*proof.portError));
            return kExitPort;
        case WriteProof::Outcome::NotHeld:
            if (!Moves(setting.target)) {
                Out(MeterAt(session, proof.at.address) + " now holds\n" +
                    SettingsTable(*proof.after));
            }
            break;
        case WriteProof::Outcome::Unread:
            Note(ProofFailure(proof, setting, place) + ":");
            return ReportFailure(session, proof.at.address, "the settings read", proof.read);
        default:
            break;
    }
    Note(ProofFailure(proof, setting, place));
    return ConfirmedButNotHeld(proof) ? kExitNotTaken : kExitFailed;
}

}  // namespace

int RunSet(const CliOptions& o, MeterSession& session, Journal& journal) {
    return WriteOne(o, session, journal, {o.target, o.value});
}

int RunAccuracy(const CliOptions& o, MeterSession& session, Journal& journal) {
    return WriteOne(o, session, journal, {SetTarget::Accuracy, o.accuracy});
}

}  // namespace cli

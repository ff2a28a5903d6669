/*
 * Makes numbered writes to the preference store or the settings file, and later judges what is
 * left of them after a kill. The write number is the thread through it all: it picks the key and
 * the value, and it can be worked out again from the value alone. So a churn can carry on from an
 * earlier one, and a check needs only the printed acknowledgements and the data folder. Both
 * checks first read the acknowledgements, then open the data, then accept nothing older than what
 * was acknowledged and at most one write beyond the last.
 */
#include "app/store_churn.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "app/headless_session.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/system/settings.hpp"

namespace cb::app {

namespace {

// Writes go round 24 slots: numbers 0 to 15 are ints, 16 to 23 texts, and 24 is back at slot 0.
// Churn and check must agree on these counts, since a stored number is accepted only in the slot
// it falls in.
constexpr std::int64_t kIntKeys = 16, kTextKeys = 8;
constexpr std::int64_t kKeys = kIntKeys + kTextKeys;

// The write a stored value came from, or -1 when the value is no churn write for that key.
std::int64_t storedSeq(const Prefs& prefs, std::int64_t slot) {
    const std::int64_t probe = slot;  // any write of this slot names the key
    const std::string key = churnKey(probe);
    // Two failures are kept apart: -1 means the key is missing, -2 that it holds something no
    // write of this slot could have put there.
    std::int64_t seq = -1;
    if (!churnKeyIsText(probe)) {
        if (!prefs.hasInt(key)) return -1;
        seq = prefs.getInt(key);
    } else {
        if (!prefs.hasText(key)) return -1;
        const std::string text = prefs.getText(key);
        std::istringstream in(text);
        std::string word;
        // The number is read from the front, then the whole text is built again from it and
        // compared, so a cut or altered filler is found even when the number is intact.
        if (!(in >> word >> seq) || word != "write" || seq < 0 || churnText(seq) != text) return -2;
    }
    if (seq < 0 || seq % kKeys != slot) return -2;
    return seq;
}

}  // namespace

bool churnKeyIsText(std::int64_t seq) { return seq % kKeys >= kIntKeys; }

// Write 30 falls in slot 6 and goes to churn.int.6; write 40 falls in slot 16 and goes to
// churn.text.0.
std::string churnKey(std::int64_t seq) {
    const std::int64_t slot = seq % kKeys;
    return churnKeyIsText(seq) ? "churn.text." + std::to_string(slot - kIntKeys) : "churn.int." + std::to_string(slot);
}

std::string churnText(std::int64_t seq) {
    std::string text = "write " + std::to_string(seq) + " ";
    // The length, 0 to 2999 letters, depends on the number alone, so the check can rebuild the
    // text. Write 16 gets 2176 letters, starting at 'q'.
    const std::size_t filler = static_cast<std::size_t>((static_cast<std::uint64_t>(seq) * 2654435761u) % 3000u);
    for (std::size_t k = 0; k < filler; ++k) text += static_cast<char>('a' + (static_cast<std::uint64_t>(seq) + k) % 26);
    return text;
}

int runStoreChurn(const Options& options, const char* argv0) {
    return runHeadlessSession(options, argv0, "store-churn", 1, [&](Engine& engine) {
        Prefs& prefs = engine.prefs();
        std::int64_t next = 0;
        // Carries on after the highest write found in any slot. A missing key gives 0 here and a
        // foreign value -1, so neither moves the start; with 30 as the highest, the next write is
        // 31.
        for (std::int64_t slot = 0; slot < kKeys; ++slot) next = std::max(next, storedSeq(prefs, slot) + 1);
        // Int values hold the write's number, so it must stay an int32.
        const std::int64_t last = std::min<std::int64_t>(next + *options.storeChurn, INT32_MAX);
        for (std::int64_t seq = next; seq < last; ++seq) {
            const std::string key = churnKey(seq);
            const bool saved = churnKeyIsText(seq) ? prefs.setText(key, churnText(seq))
                                                   : prefs.setInt(key, static_cast<std::int32_t>(seq));
            if (!saved) {
                std::fprintf(stderr, "cellblock: store-churn: write %lld (%s) was not saved\n",
                             static_cast<long long>(seq), key.c_str());
                return 1;
            }
            // Acknowledged only now that the store has committed it.
            std::printf("saved %s %lld\n", key.c_str(), static_cast<long long>(seq));
            // Flushed each time because a kill discards buffered output. Several saved writes
            // would then lack their acknowledgement, while the check allows for only one.
            std::fflush(stdout);
        }
        return 0;
    });
}

// Exit 2 means the acknowledgements could not be used, 1 that the store failed the check.
int runStoreCheck(const Options& options, const char* argv0) {
    (void)argv0;
    std::ifstream acks(options.storeCheck, std::ios::binary);
    if (!acks) {
        std::fprintf(stderr, "cellblock: --store-check: cannot read %s\n", options.storeCheck.string().c_str());
        return 2;
    }
    // The last acknowledgement of each key, and the last of all.
    std::map<std::string, std::int64_t> acked;
    std::int64_t lastAck = -1;
    std::string text((std::istreambuf_iterator<char>(acks)), std::istreambuf_iterator<char>());
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (lines.eof()) break;  // no newline: cut off by the kill, never acknowledged
        std::istringstream in(line);
        std::string word, key;
        long long seq = -1;
        // The key must be the one the number leads to: "saved churn.int.6 30" is accepted, "saved
        // churn.int.5 30" ends the check.
        if (!(in >> word >> key >> seq) || word != "saved" || seq < 0 || churnKey(seq) != key) {
            std::fprintf(stderr, "cellblock: --store-check: %s: not an acknowledgement: %s\n",
                         options.storeCheck.string().c_str(), line.c_str());
            return 2;
        }
        // A key seen for the first time starts at 0, which is harmless as numbers below 0 were
        // refused above.
        acked[key] = std::max<std::int64_t>(acked[key], seq);
        lastAck = std::max<std::int64_t>(lastAck, seq);
    }

    int lost = 0, damaged = 0;
    Logger::instance().setMinEchoLevel(LogLevel::Warning);
    // Cleared just before the open, so that the lines counted below do not include earlier ones.
    Logger::instance().clearCapture();
    std::unique_ptr<Prefs> prefs;
    try {
        prefs = Prefs::open(options.dataDir);
    } catch (const PrefsLockedError& e) {
        std::printf("refused: %s\n", e.what());
        // A store still locked counts as damage, and with no store to read, every acknowledged key
        // is counted as lost further down.
        ++damaged;
    }
    // The open path says so in a warning or an error when it moved the store aside or gave up on it.
    for (const LogLine& l : Logger::instance().lines()) {
        if (l.level == LogLevel::Info) continue;
        std::printf("store: %s\n", l.text.c_str());
        ++damaged;
    }
    std::error_code ec;
    // With the error code passed, a folder that cannot be opened gives an empty range instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(options.dataDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("prefs.db.damaged-", 0) == 0) {
            std::printf("moved aside: %s\n", name.c_str());
            ++damaged;
        }
    }
    if (prefs) {
        if (std::string problem = prefs->integrityProblem(); !problem.empty()) {
            std::printf("integrity: %s\n", problem.c_str());
            ++damaged;
        }
        for (const auto& [key, seq] : acked) {
            const std::int64_t slot = seq % kKeys;
            const std::int64_t found = storedSeq(*prefs, slot);
            // The write in flight at the kill may have landed without its acknowledgement.
            if (found >= seq && found <= lastAck + 1) continue;
            if (found == -2 || found > lastAck + 1) {
                std::printf("wrong: %s holds a value no acknowledged write gave it (acknowledged write %lld)\n",
                            key.c_str(), static_cast<long long>(seq));
            } else if (found < 0) {
                std::printf("lost: %s is missing (acknowledged write %lld)\n", key.c_str(), static_cast<long long>(seq));
            } else {
                std::printf("lost: %s holds write %lld, acknowledged write %lld\n", key.c_str(),
                            static_cast<long long>(found), static_cast<long long>(seq));
            }
            // Wrong values are counted as lost too; only the printed line tells them apart.
            ++lost;
        }
    } else {
        lost = static_cast<int>(acked.size());
    }
    std::printf("store-check: %d lost, %d damaged\n", lost, damaged);
    return lost == 0 && damaged == 0 ? 0 : 1;
}

}  // namespace cb::app

namespace cb::app {

namespace {

// Save number `seq` as settings values, and back: every save differs from the one before.
constexpr std::int64_t kWidths = kMaxWindowSize.x - kMinWindowSize.x + 1;

// Width and height act as two digits of the number, the width being the lower one, so numbers
// below kWidths * 1000 get distinct sizes. Music and volume follow from the same number as a
// cross-check: save 25 has music off and volume 0.3.
SettingsValues churnSettings(std::int64_t seq) {
    SettingsValues v;
    v.windowSize = {kMinWindowSize.x + static_cast<int>(seq % kWidths), kMinWindowSize.y + static_cast<int>(seq / kWidths % 1000)};
    v.music = seq % 2 == 0;
    v.masterVolume = static_cast<float>(seq % 11) / 10.0f;
    return v;
}

// Works the number out from the window size, then builds that save again and compares. A mix of
// two saves, or settings that no save made, gives -1.
std::int64_t settingsSeq(const SettingsValues& v) {
    const std::int64_t seq = (v.windowSize.y - kMinWindowSize.y) * kWidths + (v.windowSize.x - kMinWindowSize.x);
    return churnSettings(seq) == v ? seq : -1;
}

}  // namespace

// With a write count given this is the churn, otherwise the check. There is one file rather than
// many keys, so only the last acknowledged number matters.
int runSettingsChurnOrCheck(const Options& options, const char* argv0) {
    if (options.storeChurn) {
        return runHeadlessSession(options, argv0, "settings-churn", 1, [&](Engine&) {
            const std::filesystem::path file = options.dataDir / "settings.json";
            std::int64_t next = 0;
            // Without a file the count starts at 0, whatever values loadSettings would return.
            // Values that are no churn save give -1 and so start at 0 as well.
            if (std::filesystem::exists(file)) next = std::max<std::int64_t>(0, settingsSeq(loadSettings(options.dataDir)) + 1);
            for (std::int64_t seq = next; seq < next + *options.storeChurn; ++seq) {
                if (!saveSettings(options.dataDir, churnSettings(seq))) {
                    std::fprintf(stderr, "cellblock: settings-churn: save %lld failed\n", static_cast<long long>(seq));
                    return 1;
                }
                std::printf("saved settings %lld\n", static_cast<long long>(seq));
                std::fflush(stdout);
            }
            return 0;
        });
    }
    std::ifstream acks(options.storeCheck, std::ios::binary);
    if (!acks) {
        std::fprintf(stderr, "cellblock: --store-check: cannot read %s\n", options.storeCheck.string().c_str());
        return 2;
    }
    std::int64_t lastAck = -1;
    const std::string text((std::istreambuf_iterator<char>(acks)), std::istreambuf_iterator<char>());
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (lines.eof()) break;  // no newline: cut off by the kill, never acknowledged
        long long seq = -1;
        if (std::sscanf(line.c_str(), "saved settings %lld", &seq) != 1 || seq < 0) {
            std::fprintf(stderr, "cellblock: --store-check: %s: not an acknowledgement: %s\n",
                         options.storeCheck.string().c_str(), line.c_str());
            return 2;
        }
        lastAck = std::max<std::int64_t>(lastAck, seq);
    }
    int lost = 0, damaged = 0;
    Logger::instance().setMinEchoLevel(LogLevel::Warning);
    Logger::instance().clearCapture();
    // Looked up before the load, so the answer describes the file as the killed run left it.
    const bool present = std::filesystem::exists(options.dataDir / "settings.json");
    const SettingsValues v = loadSettings(options.dataDir);
    for (const LogLine& l : Logger::instance().lines()) {
        if (l.level == LogLevel::Info) continue;
        std::printf("settings: %s\n", l.text.c_str());
        ++damaged;
    }
    const std::int64_t found = present ? settingsSeq(v) : -1;
    // Values are judged only when the load raised no warning, so one broken file is not reported a
    // second time.
    if (damaged == 0 && present && found < 0) {
        std::printf("wrong: settings.json holds values no save gave it\n");
        // With save 7 acknowledged, 7 and 8 pass, while 6 or a missing file (-1) is lost. With
        // nothing acknowledged, a missing file is fine.
        ++damaged;
    } else if (damaged == 0 && lastAck >= 0 && (found < lastAck || found > lastAck + 1)) {
        // Older than the last acknowledged save is lost; the one in flight may have landed.
        std::printf("lost: settings.json holds save %lld, acknowledged save %lld\n", static_cast<long long>(found),
                    static_cast<long long>(lastAck));
        ++lost;
    }
    std::printf("settings-check: %d lost, %d damaged\n", lost, damaged);
    return lost == 0 && damaged == 0 ? 0 : 1;
}

}  // namespace cb::app

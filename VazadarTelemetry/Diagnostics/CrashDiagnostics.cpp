#include "VazadarTelemetry/Diagnostics/CrashDiagnostics.hpp"

#include <filesystem>

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarTelemetry/Aggregates/TelemetryDay.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecordIntake.hpp"

namespace vazadar {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A call-stack tree nests two levels for every frame.
constexpr int callStackTreeDepth = 2 * 512 + 8;

std::optional<std::string> executableName() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.filename().empty()) return std::nullopt;
    return path.filename().string();
}

// The member `key` of `object` when it is there and reads as T; a malformed value counts as
// missing.
template <class T>
std::optional<T> field(const JSONIn& object, std::string_view key) {
    auto member = object.decodeIfPresent<T>(key);
    return member ? *member : std::nullopt;
}

// The array `key` of `object` when it is a non-empty array whose first element is an object.
std::optional<std::vector<JSONIn>> objectList(const JSONIn& object, std::string_view key) {
    auto member = object.memberIfPresent(key);
    if (!member || !*member) return std::nullopt;
    auto elements = (*member)->elements();
    if (!elements || elements->empty() || !elements->front().isObject()) return std::nullopt;
    return std::move(*elements);
}

}  // namespace

CrashDiagnostics& CrashDiagnostics::shared() {
    static auto* instance = new CrashDiagnostics;
    return *instance;
}

void CrashDiagnostics::start(std::weak_ptr<ExitRecordIntake> telemetry, std::shared_ptr<MainQueue> main) {
    std::lock_guard guard(mutex_);
    telemetry_ = std::move(telemetry);
    main_ = std::move(main);
    started_ = true;
}

bool CrashDiagnostics::started() const {
    std::lock_guard guard(mutex_);
    return started_;
}

void CrashDiagnostics::receive(const std::vector<CrashDiagnosticPayload>& payloads) {
    std::vector<ExitRecord> records;
    for (const auto& payload : payloads) {
        const std::string day = telemetryDay(payload.timeStampEnd);
        for (const auto& crash : payload.crashes) records.push_back(makeRecord(crash, day));
    }
    if (records.empty()) return;
    std::shared_ptr<MainQueue> main;
    {
        std::lock_guard guard(mutex_);
        main = main_;
    }
    if (!main) return;
    main->post([this, records = std::move(records)] {
        for (const auto& record : records) {
            std::shared_ptr<ExitRecordIntake> telemetry;
            {
                std::lock_guard guard(mutex_);
                telemetry = telemetry_.lock();
            }
            if (telemetry) telemetry->recordExit(record);
        }
    });
}

ExitRecord CrashDiagnostics::makeRecord(const CrashDiagnosticPayload::Crash& crash, const std::string& day) {
    return makeRecord(crash, day, ExitRecorder::loadedImages(), executableName());
}

ExitRecord CrashDiagnostics::makeRecord(const CrashDiagnosticPayload::Crash& crash, const std::string& day,
                                        const std::vector<ExitRecorder::LoadedImage>& images,
                                        const std::optional<std::string>& executable) {
    ExitRecord record;
    record.id = ExitRecord::makeID();
    record.day = day;
    record.reason = "crash";
    if (crash.signal)
        if (auto name = ExitRecorder::signalName(*crash.signal)) record.signal = std::string(*name);
    if (crash.exceptionType) record.kind = exceptionName(*crash.exceptionType);
    record.app = {crash.applicationVersion, crash.applicationBuildVersion, std::string(ExitRecorder::defaultEdition)};
    record.os = osVersion(crash.osVersion);
    record.src = "mk";
    if (auto tree = parseJSON(crash.callStackTree, callStackTreeDepth); tree && tree->is_object())
        summarize(*tree, record, images, executable);
    return record;
}

void CrashDiagnostics::summarize(const JSON& callStackTree, ExitRecord& into,
                                 const std::vector<ExitRecorder::LoadedImage>& images,
                                 const std::optional<std::string>& executable) {
    const JSONIn tree(callStackTree);
    auto stacks = tree.memberIfPresent("callStacks");
    if (!stacks || !*stacks) return;
    auto list = (*stacks)->elements();
    if (!list || list->empty()) return;
    const JSONIn* stack = &list->front();
    for (const auto& candidate : *list) {
        if (candidate.isObject() && field<bool>(candidate, "threadAttributed") == true) {
            stack = &candidate;
            break;
        }
    }
    if (!stack->isObject()) return;
    auto roots = objectList(*stack, "callStackRootFrames");
    if (!roots) return;

    std::vector<ExitRecord::Image> ownImages;
    std::vector<ExitRecord::Frame> frames;
    JSONIn frame = roots->front();
    for (;;) {
        const auto uuid = field<std::string>(frame, "binaryUUID");
        const auto offset = field<uint64_t>(frame, "offsetIntoBinaryTextSegment");
        const auto address = field<uint64_t>(frame, "address");
        const auto name = field<std::string>(frame, "binaryName");
        const auto identity = ExitRecorder::imageIdentity(uuid.value_or(""), name.value_or(""), images, executable);
        if (identity.id && offset) {
            auto image = std::ranges::find_if(ownImages, [&](const ExitRecord::Image& i) { return i.id == *identity.id; });
            if (image == ownImages.end()) {
                std::optional<uint64_t> load;
                if (address) load = *address - *offset;
                image = ownImages.insert(ownImages.end(), {*identity.id, identity.name, load});
            }
            frames.push_back({static_cast<int64_t>(image - ownImages.begin()), *offset, std::nullopt});
        } else {
            frames.push_back({std::nullopt, std::nullopt, identity.name});
        }
        if (frames.size() >= ExitRecorder::maxFrames) break;
        auto sub = objectList(frame, "subFrames");
        if (!sub) break;
        frame = sub->front();
    }
    if (!ownImages.empty()) into.images = std::move(ownImages);
    if (!frames.empty()) into.frames = std::move(frames);
}

std::string CrashDiagnostics::exceptionName(int32_t type) {
    switch (type) {
    case 1: return "EXC_BAD_ACCESS";
    case 2: return "EXC_BAD_INSTRUCTION";
    case 3: return "EXC_ARITHMETIC";
    case 5: return "EXC_SOFTWARE";
    case 6: return "EXC_BREAKPOINT";
    case 10: return "EXC_CRASH";
    case 11: return "EXC_RESOURCE";
    case 12: return "EXC_GUARD";
    default: return "EXC_" + std::to_string(type);
    }
}

std::optional<std::string> CrashDiagnostics::osVersion(std::string_view text) {
    for (size_t i = 0; i + 4 <= text.size(); ++i) {
        if (!isDigit(text[i]) || !isDigit(text[i + 1]) || text[i + 2] != '.' || !isDigit(text[i + 3])) continue;
        const size_t length = i + 4 < text.size() && isDigit(text[i + 4]) ? 5 : 4;
        return std::string(text.substr(i, length));
    }
    return std::nullopt;
}

}  // namespace vazadar

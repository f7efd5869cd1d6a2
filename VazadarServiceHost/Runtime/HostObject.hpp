#pragma once
// The host object `__VazadarHost` the core script sees: `sql` and `index` (the two
// databases), `clock`, `crypto` and `fs`, each a plain object of host functions. A failing
// host function records its error, throws an Error with the same text into the script and
// returns its placeholder. The context's global object carries a pointer to this object.
#include <JavaScriptCore/JavaScript.h>

#include <string>

#include "VazadarServiceHost/Crypto/CryptoHost.hpp"
#include "VazadarServiceHost/Files/FileHost.hpp"
#include "VazadarServiceHost/Runtime/ClockHost.hpp"
#include "VazadarServiceHost/Runtime/HostErrorSink.hpp"
#include "VazadarServiceHost/SQL/SQLiteHost.hpp"

namespace vazadar {

struct HostServices {
    SQLiteHost& sql;
    SQLiteHost& index;
    const ClockHost& clock;
    const CryptoHost& crypto;
    FileHost& files;
    HostErrorSink& errors;
};

class HostObject {
public:
    explicit HostObject(HostServices services) : services_(services) {}

    // Builds the host object as `__VazadarHost` of `global`, whose private data is this object.
    void install(JSContextRef ctx, JSObjectRef global);

    // The string form of a script exception, or "unknown JavaScript exception".
    static std::string exceptionText(JSContextRef ctx, JSValueRef exception);
    // Records a script exception that reached the boundary between script and host.
    void recordException(JSContextRef ctx, JSValueRef exception);

    struct Call;
    using Method = JSValueRef (HostObject::*)(Call&);

private:
    template <Method M>
    static JSValueRef trampoline(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argumentCount,
                                 const JSValueRef arguments[], JSValueRef* exception);
    template <Method M>
    void addFunction(JSContextRef ctx, JSObjectRef object, const char* name);

    // Records `message` as a host error, throws it into the script and gives `placeholder`.
    JSValueRef fail(Call& call, const std::string& message, JSValueRef placeholder);
    std::string text(Call& call, size_t index);
    std::expected<std::optional<std::vector<HostValue>>, std::string> parameters(Call& call, JSValueRef value);
    double number(Call& call, size_t index);

    JSValueRef exec(Call& call, SQLiteHost& db);
    JSValueRef all(Call& call, SQLiteHost& db);
    JSValueRef run(Call& call, SQLiteHost& db);
    JSValueRef tx(Call& call, SQLiteHost& db);
    JSValueRef sqlExec(Call& call) { return exec(call, services_.sql); }
    JSValueRef sqlAll(Call& call) { return all(call, services_.sql); }
    JSValueRef sqlRun(Call& call) { return run(call, services_.sql); }
    JSValueRef sqlTx(Call& call) { return tx(call, services_.sql); }
    JSValueRef indexExec(Call& call) { return exec(call, services_.index); }
    JSValueRef indexAll(Call& call) { return all(call, services_.index); }
    JSValueRef indexRun(Call& call) { return run(call, services_.index); }
    JSValueRef indexTx(Call& call) { return tx(call, services_.index); }

    JSValueRef wallMs(Call& call);
    JSValueRef monoMs(Call& call);

    JSValueRef sha256Hex(Call& call);
    JSValueRef sha256HexB64(Call& call);
    JSValueRef verifyEd25519(Call& call);
    JSValueRef randomIdB64url(Call& call);

    JSValueRef lstat(Call& call);
    JSValueRef realpath(Call& call);
    JSValueRef readTextRange(Call& call);
    JSValueRef listDir(Call& call);
    JSValueRef listDirOpen(Call& call);
    JSValueRef listDirNext(Call& call);
    JSValueRef listDirClose(Call& call);
    JSValueRef freeBytes(Call& call);

    HostServices services_;
};

}  // namespace vazadar

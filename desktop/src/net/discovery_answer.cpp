/*
 * Reads the discovery body strictly and turns it into a Diagnostic. parse_discovery_body makes two
 * passes: a SAX pass through DepthCheck refuses over-deep nesting before any tree is built, then a
 * full parse builds the document. evaluate_discovery checks the parsed object in order: it must
 * name an accepted service and be reachable, its backend must be reachable and the status
 * successful, and the latency comes last. Each outcome gets its own French message through
 * answered.
 */
#include "net/discovery_answer.h"

namespace vorn::net {

namespace {

// The accepted values of the "service" member, compared exactly, case included.
constexpr std::string_view SERVICE_NAMES[] = {"vorn-web", "zelk-web"};

// Validates a document without building it: counts the nesting depth and
// stops at the first container that reaches the limit.
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    // A syntax error also makes sax_parse answer false, so the second parse never runs for it.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // The counter rises before the comparison, so the 128th nested opening stops the parse, and
    // 127 levels pass.
    bool enter() { return ++depth_ < MAX_JSON_DEPTH; }
    bool leave() {
        --depth_;
        return true;
    }
    int depth_ = 0;
};

bool is_true(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    // Only a JSON true counts; a missing member, the string "true" or the number 1 all give false.
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

bool names_a_vorn_web(const nlohmann::json& object) {
    auto it = object.find("service");
    if (it == object.end() || !it->is_string()) return false;
    const auto& name = it->get_ref<const std::string&>();
    for (std::string_view accepted : SERVICE_NAMES) {
        if (name == accepted) return true;
    }
    return false;
}

Diagnostic answered(std::string_view url, std::uint64_t latency_ms, bool web_ok, bool backend_ok,
                    std::string message) {
    Diagnostic diagnostic;
    diagnostic.url = std::string(url);
    diagnostic.address_ok = true;
    diagnostic.web_ok = web_ok;
    diagnostic.backend_ok = backend_ok;
    diagnostic.latency_ms = latency_ms;
    diagnostic.message = std::move(message);
    return diagnostic;
}

}  // namespace

std::optional<nlohmann::json> parse_discovery_body(std::string_view body) {
    // The parser would skip a leading byte-order mark; the body may not hold one.
    if (body.starts_with("\xEF\xBB\xBF")) return std::nullopt;

    DepthCheck depth;
    if (!nlohmann::json::sax_parse(body, &depth)) return std::nullopt;
    // With exceptions off, a failure gives a discarded value instead of throwing.
    nlohmann::json document = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) return std::nullopt;
    return document;
}

Diagnostic evaluate_discovery(std::string_view url, bool success, const std::optional<nlohmann::json>& answer,
                              std::uint64_t latency_ms) {
    if (!answer) return answered(url, latency_ms, false, false, std::string(ERR_NO_DISCOVERY));
    // A document that is not an object has none of the members.
    static const nlohmann::json NO_MEMBERS = nlohmann::json::object();
    const nlohmann::json& object = answer->is_object() ? *answer : NO_MEMBERS;
    if (!names_a_vorn_web(object) || !is_true(object, "reachable")) {
        return answered(url, latency_ms, false, false, std::string(ERR_NOT_VORN_WEB));
    }
    // A body that says its backend is up still counts as down when the HTTP status lay outside
    // 200..299.
    if (!is_true(object, "backend_reachable") || !success) {
        return answered(url, latency_ms, true, false, std::string(ERR_BACKEND_DOWN));
    }
    const std::string ms = std::to_string(latency_ms);
    // For example, 2500 ms gives the plain message and 2501 ms the slow one.
    if (latency_ms <= SLOW_ANSWER_MS) return answered(url, latency_ms, true, true, "Connexion vérifiée en " + ms + " ms.");
    return answered(url, latency_ms, true, true, "Connexion vérifiée, mais lente (" + ms + " ms).");
}

}  // namespace vorn::net

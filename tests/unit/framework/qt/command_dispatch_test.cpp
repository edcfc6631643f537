// Handing a page's call to the command handler: the page's promise settles
// exactly once, whatever the handler does with the call.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/qt/command_dispatch.h"
#include "support/fake_framework.h"

namespace vorn::test {
namespace {

// Shared with the answer callback so the test can count the answers after the call itself is gone.
// A size of one proves a single answer.
struct Answers {
    std::vector<std::pair<bool, std::string>> list;
};

// A call as the backend builds it: the answer wrapped by the drop guard.
std::shared_ptr<fw::CommandCall> make_call(const std::string& name, const std::shared_ptr<Answers>& answers,
                                           nlohmann::json args = nlohmann::json::object()) {
    // Wraps the recorder so that a call destroyed without an answer is rejected with "commande
    // <name> interrompue", as the cases below expect.
    auto answer = fw::answer_or_reject_when_dropped(
        name, [answers](bool ok, const std::string& payload) { answers->list.emplace_back(ok, payload); });
    return std::make_shared<fw::CommandCall>(name, std::move(args), nullptr, std::move(answer));
}

struct HandlerCase {
    const char* what;
    fw::CommandHandler handler;
    std::pair<bool, std::string> expected;
};

TEST(CommandDispatchTest, EveryHandlerOutcomeAnswersTheCallOnce) {
    // An empty handler and a handler returning false give the same "introuvable" rejection. A
    // std::exception's message becomes the rejection, and any other thrown value gives
    // "interrompue". When the handler answers first and then throws, the first answer is kept and
    // the exception adds none.
    const std::vector<HandlerCase> cases = {
        {"resolved", [](fw::App&, const auto& call) { call->resolve("1"); return true; }, {true, "1"}},
        {"rejected", [](fw::App&, const auto& call) { call->reject("non"); return true; }, {false, "non"}},
        {"unknown name", [](fw::App&, const auto&) { return false; }, {false, "commande essai introuvable"}},
        {"no handler", fw::CommandHandler{}, {false, "commande essai introuvable"}},
        {"throws std::exception",
         [](fw::App&, const auto&) -> bool { throw std::runtime_error("panne"); },
         {false, "panne"}},
        {"throws something else", [](fw::App&, const auto&) -> bool { throw 42; }, {false, "commande essai interrompue"}},
        {"answers, then throws",
         [](fw::App&, const auto& call) -> bool {
             call->resolve("true");
             throw std::runtime_error("trop tard");
         },
         {true, "true"}},
        {"takes the call and drops it", [](fw::App&, const auto&) { return true; }, {false, "commande essai interrompue"}},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeApp app;
        auto answers = std::make_shared<Answers>();
        {
            auto call = make_call("essai", answers);
            fw::run_command_handler(c.handler, app, call);
        }
        ASSERT_EQ(answers->list.size(), 1u);
        EXPECT_EQ(answers->list.front(), c.expected);
    }
}

struct ArgumentsCase {
    const char* what;
    nlohmann::json args;
    bool handled;
};

TEST(CommandDispatchTest, OnlyAnObjectOfArgumentsReachesTheHandler) {
    // The rejection sent, without calling the handler, for arguments that are not a JSON object.
    const std::string refused = "arguments invalides pour la commande `open_platform` : objet attendu";
    // Only objects reach the handler, the empty one included. Arrays, numbers, null, text and
    // booleans are all refused, even an empty array.
    const std::vector<ArgumentsCase> cases = {
        {"an array", nlohmann::json::array({1}), false},
        {"an empty array", nlohmann::json::array(), false},
        {"a number", 1, false},
        {"null (also what the backend makes of text it cannot read)", nullptr, false},
        {"a text", "home", false},
        {"a boolean", true, false},
        {"no member (what invoke(name) sends)", nlohmann::json::object(), true},
        {"members", {{"target", "notes"}}, true},
    };
    for (const ArgumentsCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeApp app;
        auto answers = std::make_shared<Answers>();
        bool reached = false;
        fw::CommandHandler handler = [&reached](fw::App&, const std::shared_ptr<fw::CommandCall>& call) {
            reached = true;
            call->resolve("null");
            return true;
        };
        // The call is a temporary, so once the handler returns nothing else holds it.
        fw::run_command_handler(handler, app, make_call("open_platform", answers, c.args));
        EXPECT_EQ(reached, c.handled);
        ASSERT_EQ(answers->list.size(), 1u);
        const std::pair<bool, std::string> expected = c.handled ? std::pair<bool, std::string>(true, "null")
                                                                : std::pair<bool, std::string>(false, refused);
        EXPECT_EQ(answers->list.front(), expected);
    }
}

TEST(CommandDispatchTest, ACallHeldByATaskIsAnsweredWhenTheTaskEnds) {
    FakeApp app;
    auto answers = std::make_shared<Answers>();
    // The task keeps a copy of the call, so no answer is sent until FakeApp::run_tasks runs the
    // task.
    fw::CommandHandler handler = [](fw::App& handle, const std::shared_ptr<fw::CommandCall>& call) {
        handle.spawn([call] { call->resolve("\"fait\""); });
        return true;
    };
    // This task throws without answering. Its only way to answer is through the drop guard.
    fw::CommandHandler failing = [](fw::App& handle, const std::shared_ptr<fw::CommandCall>& call) {
        handle.spawn([call]() -> void { throw std::runtime_error("réseau coupé"); });
        return true;
    };

    fw::run_command_handler(handler, app, make_call("essai", answers));
    EXPECT_TRUE(answers->list.empty());  // still with its task
    app.run_tasks();
    ASSERT_EQ(answers->list.size(), 1u);
    EXPECT_EQ(answers->list.front(), std::make_pair(true, std::string("\"fait\"")));

    // A task that throws never answers: the call goes with it and is rejected.
    answers->list.clear();
    fw::run_command_handler(failing, app, make_call("essai", answers));
    EXPECT_TRUE(answers->list.empty());
    // run_tasks passes the task's exception on, yet the rejection is already recorded once it
    // returns.
    EXPECT_THROW(app.run_tasks(), std::runtime_error);
    ASSERT_EQ(answers->list.size(), 1u);
    EXPECT_EQ(answers->list.front(), std::make_pair(false, std::string("commande essai interrompue")));
}

TEST(CommandDispatchTest, AnAnswerFromAnotherThreadIsTheOnlyOne) {
    FakeApp app;
    auto answers = std::make_shared<Answers>();
    std::thread worker;
    // The handler returns at once. The worker thread holds the only other copy and gives the only
    // answer.
    fw::CommandHandler handler = [&worker](fw::App&, const std::shared_ptr<fw::CommandCall>& call) {
        worker = std::thread([call] { call->reject("refusé"); });
        return true;
    };
    fw::run_command_handler(handler, app, make_call("essai", answers));
    // Joining also makes the worker's write to the answer list visible to this thread before it is
    // read.
    worker.join();  // the thread's copy of the call is its last one
    ASSERT_EQ(answers->list.size(), 1u);
    EXPECT_EQ(answers->list.front(), std::make_pair(false, std::string("refusé")));
}

}  // namespace
}  // namespace vorn::test

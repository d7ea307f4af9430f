/*
 * Tests the framework's exception types. Each type must give the right default and custom what()
 * text. A thrown object must be catchable through every base with one message and a throw location
 * attached. Located errors must produce boost-style diagnostic text. Errors passed through
 * completion handlers, futures and CompletionWaiter must come back out with their exact type. The
 * parameterized text test gets its rows from the Case helper; the other tests stand alone.
 */
#include <kcx/abstract_stream.h>
#include <kcx/completion.h>
#include <kcx/exceptions.h>
#include <kcx/fixed_buffer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/get_error_info.hpp>

#include <functional>
#include <string>

namespace kcx {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;

// One row of the parameterized text test. It holds a name used as the gtest suffix, a thrower with
// no arguments, the text that thrower's what() must return, and a thrower that passes "custom
// text".
struct ErrorCase {
    std::string name;
    std::function<void()> raiseDefault;
    std::string defaultText;
    std::function<void()> raiseWithText;
};

// Builds both throwers for type E through KCX_THROW, so every row goes through the located throw
// path. E must be default-constructible and constructible from a string.
template <class E>
ErrorCase Case(std::string name, std::string defaultText) {
    return {std::move(name), [] { KCX_THROW(E()); }, std::move(defaultText), [] { KCX_THROW(E("custom text")); }};
}

class ErrorTextTest : public ::testing::TestWithParam<ErrorCase> {};

// The text reaches what() through every base, also after the throw machinery
// has copied the object (the virtual base must not lose it).
TEST_P(ErrorTextTest, KeepsItsTextWhenThrownWithLocation) {
    const auto& param = GetParam();
    try {
        param.raiseDefault();
        // Reached only if the thrower returned normally instead of throwing.
        FAIL() << "nothing thrown";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), param.defaultText.c_str());
        // A non-null throw_line shows that KCX_THROW attached location info to the object that
        // reached this handler.
        EXPECT_NE(boost::get_error_info<boost::throw_line>(error), nullptr);
    }
    try {
        param.raiseWithText();
        FAIL() << "nothing thrown";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "custom text");
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllErrors, ErrorTextTest,
    ::testing::Values(
        Case<SerializationError>("SerializationError", ""),
        Case<OperationAbortError>("OperationAbortError", "Operation aborted"),
        Case<IoDeviceError>("IoDeviceError", "I/O device error"),
        Case<IoDeviceEndError>("IoDeviceEndError", "Unexpected I/O device end"),
        Case<IoDeviceBrokenError>("IoDeviceBrokenError", "I/O device broken"),
        Case<IoStreamError>("IoStreamError", "I/O stream error"),
        Case<IoStreamClosedError>("IoStreamClosedError", "I/O stream closed"),
        Case<IoStreamDisposedError>("IoStreamDisposedError", "I/O stream disposed"),
        Case<IoStreamOperationPendingError>("IoStreamOperationPendingError",
                                            "I/O stream already have pending operation"),
        Case<IoStreamOperationTimeoutError>("IoStreamOperationTimeoutError", "I/O stream operation timeout"),
        Case<IoStreamOperationRejectedError>("IoStreamOperationRejectedError", "I/O stream operation rejected"),
        Case<IoStreamOperationAbortError>("IoStreamOperationAbortError", "I/O stream operation aborted")),
    [](const auto& info) { return info.param.name; });

// Catches one IoStreamOperationAbortError through each base in turn. Each base has its own default
// text, such as "Operation aborted" or "I/O stream error", and none of them may show through;
// every handler must see the derived message.
TEST(ErrorTreeTest, StreamAbortIsCaughtByEveryBaseWithOneMessage) {
    auto raise = [] { KCX_THROW(IoStreamOperationAbortError()); };
    const std::string text = "I/O stream operation aborted";
    try {
        raise();
    } catch (const OperationAbortError& e) {
        EXPECT_EQ(e.what(), text);
    }
    try {
        raise();
    } catch (const IoStreamError& e) {
        EXPECT_EQ(e.what(), text);
    }
    try {
        raise();
    } catch (const IoDeviceError& e) {
        EXPECT_EQ(e.what(), text);
    }
    try {
        raise();
    } catch (const Exception& e) {
        EXPECT_EQ(e.what(), text);
    }
    try {
        raise();
    } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), text);
    }
    try {
        raise();
    } catch (const boost::exception& e) {
        // boost::exception has no what(), so the test cross-casts to std::exception. This works
        // only because the thrown object derives from both.
        EXPECT_EQ(dynamic_cast<const std::exception&>(e).what(), text);
    }
}

TEST(ErrorTreeTest, HandshakeAndRuntimeErrorsCarryTheirCodes) {
    // A default-constructed HandshakeError carries code -1 and empty text.
    const HandshakeError empty;
    EXPECT_EQ(empty.GetCode(), -1);
    EXPECT_STREQ(empty.what(), "");
    try {
        KCX_THROW(HandshakeError(3, "Unsupported"));
    } catch (const HandshakeError& error) {
        EXPECT_EQ(error.GetCode(), 3);
        EXPECT_STREQ(error.what(), "Unsupported");
    }
    try {
        KCX_THROW(RuntimeError(5, "The method invocation is denied."));
    } catch (const Exception& error) {
        // ASSERT ends the test here if the type is wrong, before the reference dynamic_cast below,
        // which would then throw std::bad_cast.
        ASSERT_NE(dynamic_cast<const RuntimeError*>(&error), nullptr);
        EXPECT_EQ(dynamic_cast<const RuntimeError&>(error).GetCode(), 5);
        EXPECT_STREQ(error.what(), "The method invocation is denied.");
    }
}

TEST(ErrorLocationTest, NamesTheThrowingFunctionFileAndLine) {
    // A one-byte buffer, so writing two bytes must overflow it.
    char byte = 0;
    FixedBuffer buffer(&byte, 1);
    try {
        buffer.Write("ab", 2);
        FAIL() << "nothing thrown";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "There is not enough space in the buffer");
        // diagnostic_information lists the recorded throw function and file. This shows that the
        // throw inside FixedBuffer::Write is located.
        const auto info = boost::diagnostic_information(error);
        // The compilers spell the signature differently ("const void*" or "const void *").
        EXPECT_THAT(info, ContainsRegex("kcx::FixedBuffer::Write\\(const void ?\\*, "));
        EXPECT_THAT(info, HasSubstr("buffers.cpp"));
    }
}

// The framework's own diagnostic text reads as boost's, for a located framework error, a plain
// standard error, both through an exception pointer, and an empty pointer.
TEST(ErrorLocationTest, DiagnosticTextReadsAsBoostsDiagnosticInformation) {
    // One pointer carries KCX_ERROR_PTR location info, the other comes from copy_exception with
    // none, so both diagnostic paths are compared.
    const boost::exception_ptr located = KCX_ERROR_PTR(IoStreamOperationTimeoutError());
    const boost::exception_ptr plain = boost::copy_exception(std::runtime_error("plain"));
    for (const auto& error : {located, plain}) {
        const std::string expected = boost::diagnostic_information(boost::exception_ptr(error));
        EXPECT_EQ(DiagnosticText(error), expected);
        try {
            boost::rethrow_exception(error);
        } catch (const std::exception& caught) {
            // The overload taking a caught reference must also match boost's output for the same
            // object.
            EXPECT_EQ(DiagnosticText(caught), boost::diagnostic_information(caught));
        }
    }
    EXPECT_THAT(DiagnosticText(located), HasSubstr("Throw in function "));
    EXPECT_THAT(DiagnosticText(located), HasSubstr("std::exception::what: I/O stream operation timeout\n"));
    // An empty exception pointer yields the literal "<empty>".
    EXPECT_EQ(DiagnosticText(boost::exception_ptr()), "<empty>");
}

// An error handed to a completion handler comes out of get() as it went in.
TEST(ErrorLocationTest, ErrorInFutureKeepsTypeMessageAndLocation) {
    // __LINE__ + 1 is the line of the KCX_ERROR_PTR call below, and the recorded throw_line must
    // equal it. Putting anything between these two lines breaks the check.
    const int line = __LINE__ + 1;
    auto future = detail::MakeErrorFuture<std::size_t>(KCX_ERROR_PTR(IoStreamOperationTimeoutError()));
    try {
        future.get();
        FAIL() << "nothing thrown";
    } catch (const IoStreamOperationTimeoutError& error) {
        EXPECT_STREQ(error.what(), "I/O stream operation timeout");
        const auto* thrownLine = boost::get_error_info<boost::throw_line>(error);
        ASSERT_NE(thrownLine, nullptr);
        EXPECT_EQ(*thrownLine, line);
        const auto* function = boost::get_error_info<boost::throw_function>(error);
        ASSERT_NE(function, nullptr);
        // throw_function records the enclosing test body, whose generated name contains the test
        // name.
        EXPECT_THAT(*function, HasSubstr("ErrorInFutureKeepsTypeMessageAndLocation"));
    }
}

TEST(CompletionWaiterTest, WaitRethrowsTheExactError) {
    CompletionWaiter<std::size_t> waiter;
    auto handler = waiter.GetHandler();
    // The handler must be taken from the waiter before completing it; CompleteWithError delivers
    // the stored exception pointer.
    detail::CompleteWithError<std::size_t>(handler, KCX_ERROR_PTR(IoStreamOperationTimeoutError()));
    // EXPECT_THROW with the derived type shows that Wait rethrows the original type, not a base.
    EXPECT_THROW(waiter.Wait(), IoStreamOperationTimeoutError);
}

TEST(CompletionWaiterTest, WaitReturnsTheValueAndRefusesASecondHandler) {
    CompletionWaiter<std::size_t> waiter;
    auto handler = waiter.GetHandler();
    try {
        // A second GetHandler on the same waiter throws. The first handler stays valid and is
        // completed below.
        waiter.GetHandler();
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The handler has already been requested.");
    }
    detail::CompleteWithValue<std::size_t>(handler, 42);
    EXPECT_EQ(waiter.Wait(), 42u);

    // For void, CompleteWithValue takes only the handler and Wait returns nothing.
    CompletionWaiter<void> voidWaiter;
    detail::CompleteWithValue<void>(voidWaiter.GetHandler());
    EXPECT_NO_THROW(voidWaiter.Wait());
}

}  // namespace
}  // namespace kcx

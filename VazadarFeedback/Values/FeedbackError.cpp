#include "VazadarFeedback/Values/FeedbackError.hpp"

namespace vazadar {

std::string_view description(FeedbackError error) {
    switch (error) {
        case FeedbackError::invalidMessage: return "Write a message between 1 and 4,000 characters.";
        case FeedbackError::invalidEmail: return "Enter a valid email address, or leave it empty.";
        case FeedbackError::invalidMachineHash: return "The feedback identifier is unavailable. Please use email.";
        case FeedbackError::queueFull: return "There are 20 queued messages. Please use email or wait for them to send.";
        case FeedbackError::payloadTooLarge: return "Feedback exceeds 16 KB. Shorten the message or leave out diagnostics.";
    }
    return "";
}

}  // namespace vazadar

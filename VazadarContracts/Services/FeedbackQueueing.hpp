#pragma once
// The queue of feedback reports waiting to be sent, retried on a timer.
namespace vazadar {

class FeedbackQueueing {
public:
    virtual ~FeedbackQueueing();

    // Schedules the repeating retry timer.
    virtual void start() = 0;
    // Ends the retry timer.
    virtual void stop() = 0;
};

}  // namespace vazadar

/*
 * Keeps the thread check out of the template, whose header then needs no cp_app.h.
 */
#include "NoWaitConsumerChannel.h"

#include "platform/cp_app.h"

void assertChannelConsumer()
{
    cp_assertGameThread("NoWaitConsumerChannel::poll");
}

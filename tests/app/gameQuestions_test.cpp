#include "game/questions/gameQuestions.h"

#include <gtest/gtest.h>

// A question asks from its own row, whatever order the rows were written in: a forfeit never
// asks whether to cancel an invitation.
TEST(GameQuestions, EveryQuestionIsAskedFromItsOwnRow)
{
    int count = 0;
    gameQuestions(&count);
    EXPECT_EQ(count, int(GameQuestion::Count));
    for (int i = 0; i < int(GameQuestion::Count); ++i) {
        const GameQuestion question = GameQuestion(i);
        SCOPED_TRACE(gameQuestion(question).box.title);
        EXPECT_EQ(gameQuestion(question).question, question);
    }
}

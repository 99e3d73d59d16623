// The bound functions and settable properties of a script state through which a script hands
// engine code a text or a value of its own (a table, a function): the forms whose keeping of
// it the script-limit tables account for, one row each.
#pragma once

#include "lua/LuaFunction.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

inline bool takesData(const std::string& form)
{
    const size_t open = form.find('(');
    const size_t assign = form.find(" = ");
    std::string parameters;
    if (assign != std::string::npos && (open == std::string::npos || assign < open))
        parameters = form.substr(assign + 3);
    else if (open != std::string::npos)
        parameters = form.substr(open + 1, form.size() - open - 2);
    std::istringstream words(parameters);
    std::string word;
    while (std::getline(words, word, ',')) {
        const size_t first = word.find_first_not_of(' ');
        word = first == std::string::npos ? "" : word.substr(first);
        if (word == "string" || word == "value")
            return true;
    }
    return false;
}

inline std::vector<std::string> formsTakingData(lua_State* L)
{
    std::vector<std::string> forms;
    for (const std::string& form : kvlua::boundForms(L))
        if (takesData(form))
            forms.push_back(form);
    return forms;
}

// Every form has a row and every row a form, so a function added without a row fails.
template <class Row>
void expectOneRowEach(const std::vector<std::string>& forms, const std::map<std::string, Row>& rows)
{
    std::set<std::string> seen;
    for (const std::string& form : forms) {
        seen.insert(form);
        EXPECT_TRUE(rows.count(form)) << "no row says what the engine keeps of " << form;
    }
    for (const auto& [form, row] : rows)
        EXPECT_TRUE(seen.count(form)) << "a row for " << form << ", which scripts no longer have";
}

#pragma once

// Look of the word-search dialogs: the list only, or the list under a search strip.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

#pragma once
// Answers an attacker who controls the report service could send: the record
// lists of the display formats carry references to local files (as picture,
// style sheet and frame, by absolute file address and by a path that climbs
// out of the report's folder), a script that tries to read a local file, and
// names with markup in them. Tests install it to see that a report written
// from such answers (HTML, MHT archive, Word) takes no local file in and
// shows the names as text.
#include <string>
#include <vector>

namespace korim {

class TestService;

namespace standin {

// The local files the hostile answers reference besides the given ones.
std::vector<std::string> HostileSystemFiles();

// The HTML items the answers add to a record list: every file of `files`
// (absolute paths) and of HostileSystemFiles referenced, and "../system.ini"
// (the program folder's, one step above the report pages).
std::string HostileHtmlItems(const std::vector<std::string>& files);
// The Word paragraphs they add: pictures linked to the same files.
std::string HostileWordItems(const std::vector<std::string>& files);

// Makes "/es/DataFactory.ashx" answer as the stand-in does, with the items
// above added to every record list of a display format.
void ServeHostileAnswers(TestService& service, const std::vector<std::string>& files);

// The same with a script of the test's in every record list of an HTML
// format (a page that never ends loading: "for(;;){}"; a flood of dialogs:
// "for(;;)alert(1)").
void ServeScriptedAnswers(TestService& service, const std::string& script);
// The same with an item of the test's markup (a meta refresh, say).
void ServeItemAnswers(TestService& service, const std::string& htmlItem);

} // namespace standin
} // namespace korim

#pragma once
// The one start-up call of the report model: the program makes it once before
// any report can run.

namespace korim {

// Lets the main window fill the process grid from the section tables and
// installs the section-document builders of the organisation, person, topic
// and discipline kinds. Calling it again installs the same again.
void InstallReportModel();

} // namespace korim

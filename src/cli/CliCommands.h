#pragma once
// Sub-commands of orvix-cli. Each Add* puts one on the command line. A command exits 0 on success,
// 1 for input it cannot use, 2 for an operation that failed part-way; a bad command line exits 1
// for these first commands (kExitBadArgumentsOfFirstCommands) and 2 for commands added since.
// The record commands (query, mark, delete) keep 2 for a bad command line alone and exit 3 when
// the work was not done or not all of it (each documents its codes in its --help). backups
// --check exits 4 when the store holds calls more than once. Every command exits 3 when memory
// runs out (kExitOutOfMemory).
#include "cli/CommandLine.h"

namespace orvix::cli {

void AddList(CommandLine& cli);
void AddBackups(CommandLine& cli);
void AddBackup(CommandLine& cli);
void AddImport(CommandLine& cli);
void AddRepair(CommandLine& cli);
void AddInfo(CommandLine& cli);
void AddDecode(CommandLine& cli);
void AddExportWav(CommandLine& cli);
void AddQuery(CommandLine& cli);
void AddMark(CommandLine& cli);
void AddDelete(CommandLine& cli);
void AddMail(CommandLine& cli);
void AddExportXlsx(CommandLine& cli);
void AddPhoneBook(CommandLine& cli);

}  // namespace orvix::cli

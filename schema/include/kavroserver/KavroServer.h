#pragma once

// Everything the substitute ERP schema offers to the rest of the project.
#include <kavroserver/Backend.h>
#include <kavroserver/DemoGenerator.h>
#include <kavroserver/RolePassword.h>
#include <kavroserver/SchemaInstaller.h>
#include <kavroserver/SqliteSession.h>

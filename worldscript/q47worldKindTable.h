/*
 * Supplies, as macros, the script function table rows that the entity kinds have in common, so
 * that a kind gets its functions by one expansion. A row joins the script name, a pointer to the
 * q47world member template instantiated for the kind's class, and a reference text. The texts have
 * parts divided by bars: the arguments, the result, the description and, where there is one, the
 * errors. The member templates are defined and explicitly instantiated in q47worldKinds.cpp, so a
 * new row here also needs its line in the instantiation list there.
 */
#pragma once

#include "core/EntityKindTable.h"

// The fourteen script functions of one entity kind, named from its stem
// ("Agent") and the stem with a lower-case first letter ("agent"), bound to
// the kind's entity class; for q47world's function table. Each row's
// reference text is written once here, with the kind's stem pasted in; the
// kind's own note ("" for none) ends its create function's description.
#define Q47_WORLD_KIND_NOT_FOUND(Stem) \
  "an id that is no " #Stem " entity's: \"[CWorldMap::GetUnit] Unit not found.\""
// Kept as a bare string literal, because the two walk rows place it right after another literal
// and the compiler joins them. It takes no stem, its wording being the same for each kind.
#define Q47_WORLD_KIND_CALL_ERROR "an error of the called function that its NAME_OnError handler does not take"
// Stem and stem are made into text and joined with their neighbours: Agent and agent give
// "createAgent", "agentExists" and "areAgentsVisible", the plural being a plain s. Note must be a
// string literal, empty or starting with its own space, since it is joined directly after the full
// stop of the create text. The expansion has no comma after its last row, so a table that uses it
// for several kinds writes one between them. The two walk rows carry ScriptOwnLocking() as an
// extra element: their functions let go of the world lock before each script call.
#define Q47_WORLD_KIND_FUNCTIONS(Stem, stem, Class, Note)                                                          \
  {"create" #Stem, &q47world::createKind<Class>,                                                                   \
   " | the new entity's id, a UUID text | Creates an entity of the kind " #Stem                                    \
   " in the world; nothing draws, simulates or plays it until it is added." Note},                                 \
      {"add" #Stem, &q47world::addKind<Class>,                                                                     \
       "id: the entity's id | | Adds the " #Stem " entity to the graphics, physics and sound engines (its sounds "  \
       "only while sound is initialised). | "                                                                     \
       Q47_WORLD_KIND_NOT_FOUND(Stem)},                                                                            \
      {"delete" #Stem, &q47world::deleteKind<Class>,                                                               \
       "id: the entity's id | | Takes the " #Stem " entity out of the engines and deletes it (connections of "     \
       "other waypoints to a deleted waypoint go too). | " Q47_WORLD_KIND_NOT_FOUND(Stem)},                        \
      {#stem "Exists", &q47world::kindExists<Class>,                                                               \
       "id: an entity's id, compared exactly | true when an entity of the kind " #Stem " has that id | Tells "     \
       "whether the " #Stem " entity exists."},                                                                    \
      {"load" #Stem, &q47world::loadKind<Class>,                                                                   \
       "fileName: a single-entity file, found along the search paths; newId: a UUID text to give the entity, "     \
       "or nil to keep the file's | the entity's id; \"\" when the file is not found or cannot be opened (a "     \
       "pipe, never waited on), and for a whole file whose header names the kind but whose record is another "   \
       "kind's (\"Unit{\" after an agent's header) | Loads one " #Stem " entity into the world, replacing one "   \
       "of the same id, without adding it to the engines. | newId not a UUID: \"[q47world::load] Not a "         \
       "UUID:TEXT\"; a file of another type, or one cut short or damaged anywhere (just after its header, and "   \
       "within another kind's record too), and a record no kind names: the archive's \"Error reading:...\""},    \
      {"clear" #Stem "s", &q47world::clearKinds<Class>,                                                            \
       " | | Takes every entity of the kind " #Stem " out of the engines and deletes it."},                        \
      {"are" #Stem "sVisible", &q47world::areKindsVisible<Class>,                                                  \
       " | true while the kind is shown (true at start) | Tells whether the kind " #Stem " is visible."},          \
      {"set" #Stem "sVisible", &q47world::setKindsVisible<Class>,                                                  \
       "visible: true to show, false to hide | | Shows or hides every entity of the kind " #Stem "."},             \
      {"getSelected" #Stem, &q47world::getSelectedKind<Class>,                                                     \
       "index: the position in the kind's selection, from 0, in the order selected | the entity's id; nil for "    \
       "an index outside the selection | Returns the id of a selected " #Stem " entity."},                         \
      {"getNumberOfSelected" #Stem "s", &q47world::getNumberOfSelectedKinds<Class>,                                \
       " | the number of selected entities of the kind | Counts the selected " #Stem " entities."},                \
      {"forEach" #Stem, &q47world::forEachKind<Class>, ScriptOwnLocking(),                                         \
       "functionName: the name of a global function of this script state, called with the entity's id | | Calls "  \
       "the function once per " #Stem " entity, in id order; the function may delete the entity it gets. | "       \
       Q47_WORLD_KIND_CALL_ERROR},                                                                                 \
      {"forEachSelected" #Stem, &q47world::forEachSelectedKind<Class>, ScriptOwnLocking(),                         \
       "functionName: the name of a global function of this script state, called with the entity's id | | Calls "  \
       "the function once per selected " #Stem " entity, in id order, an entity counting as selected when the "    \
       "walk reaches it. | " Q47_WORLD_KIND_CALL_ERROR},                                                           \
      {"get" #Stem "TypeId", &q47world::getKindTypeId<Class>,                                                      \
       " | the kind's type id, the number getEntityTypeId gives its entities | Returns the " #Stem                 \
       " kind's type id."},                                                                                        \
      {"getNumberOf" #Stem "s", &q47world::getNumberOfKinds<Class>,                                                \
       " | the number of entities of the kind | Counts the " #Stem " entities."}

// The entity classes the rows above are instantiated for.
#define Q47_WORLD_KIND_DECLARATION(Stem, ...) class C##Stem;
// Expands to one forward declaration per kind, class CAgent for the stem Agent, with the kind's
// other columns swallowed by the variadic parameter. A declaration is enough here because the rows
// only pass the class as a template argument. The declarations stand outside any namespace, so the
// entity classes are global ones. q47world itself must be declared where the rows are expanded, as
// they take the addresses of its members.
Q47_ENTITY_KINDS(Q47_WORLD_KIND_DECLARATION)
#undef Q47_WORLD_KIND_DECLARATION

// The editing part of the dataset layer at a glance: item editing, copies, coercion and calculator masks.
#pragma once
#include "dataset/editing/calculator_masks.h"
#include "dataset/editing/edit_coerce.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"

// The formats part of the dataset layer at a glance: disk and foreign formats.
#pragma once
#include "dataset/formats/ctf_datasets.h"
#include "dataset/formats/dataset_attributes.h"
#include "dataset/formats/formats.h"
#include "dataset/formats/image_file_datasets.h"
#include "dataset/formats/mpeg_datasets.h"

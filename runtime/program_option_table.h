/*
 * Defines the option table as a static array of records closed by a null one, the mark at which
 * find_record and the copying loop of write_C_array stop. PROG_OPTS must be declared before the
 * inclusion, as nothing here declares it, and being static the array is private to the source file
 * that includes it. The text comes from write_C_array, so a lasting change to its layout belongs
 * there.
 */
#ifndef PROG_OPTS_INCLUDED
#define PROG_OPTS_INCLUDED

/* Made automatically by progopt_C_array: manual edits may be overwritten.
   Regenerate the whole table from the built programs' help with
   'cmake --build BUILD --target program_option_table' (the option table
   writer, which writes this file, runtime/program_option_table.h), then
   rebuild the program-lookup module that includes it. */

#if 0
static PROG_OPTS poptslist[] = {
   {NULL, NULL, 0}
}
#else
/* Program names carry no directory and are compared with case. The option text needs the ';' after
   its last word too, since record_has looks for a word together with its ';'. Case counts there as
   well: '-Niter' and '-niter' in the Velmora record are two words. The number is the count of
   words, 17 in the Pammick record; lookups do not read it, but progopt_record_line copies it into
   a new table. */
static PROG_OPTS poptslist[] = {
{ "Dravik", "-atlas; -boot_alpha; -censor; -condition_column; -condition_contrast; -condition_exact; -condition_tail; -correlation; -dataTable; -dataTableFile; -edges; -edges_events; -edges_matrix; -edges_nnull; -edges_rss; -exact; -float16; -group_column; -help; -isc_method; -mask; -memory_limit; -memory_override; -min_shift; -missing; -nboot; -ncondperm; -nnull; -nperm; -overwrite; -prefix; -progress; -quiet; -roi_only; -roi_sel; -save_matrix; -save_pairwise; -seed; -show_table; -summary; -tail; -temporal_null; -temporal_tail; -zcensor; -zcensor_warn; ", 45},
{ "Oskern", "-center_conditions; -compare; -cross_time_crossnobis; -dataTable; -feature_axis; -feature_neighborhoods; -help; -jobs; -metric; -model_conditions; -model_mat; -model_series_out; -nperm; -overwrite; -prefix; -quiet; -rdm_dynamics; -seed; -subject_matrices; -temporal_null; -time_axis; -window_reduce; -window_step; -window_width; ", 24},
{ "Pammick", "-automask; -brickwise; -cond_labels; -conditions; -contrast; -input; -mask; -method; -mode; -niter; -overwrite; -prefix; -seed; -sided; -stat; -tails; -unpooled; ", 17},
{ "Quorrel", "-block; -boot_ci; -bootstrap; -center_conditions; -classic_null; -cond_bootstrap; -cond_group; -condition_column; -condition_metric; -condition_order; -contrast_hypothesis; -dataTable; -dataTableFile; -featuretype; -fit_condfold; -fit_ridge; -group_test; -loo; -mask; -memory_limit; -memory_override; -metric; -min_shift; -mode; -model; -model_commonality; -model_contrast; -model_dset; -model_fit; -model_joint; -model_mat; -model_series; -model_series_subjects; -neural_metric; -no_dset; -noise_ceiling; -noise_norm; -nperm; -null; -ortvec; -overwrite; -polort; -prefix; -progress; -quiet; -roi_sel; -run_analysis; -run_center; -run_column; -run_contrast; -run_factor; -run_model; -run_normalize; -runwiseTable; -save_rdm; -searchlight; -seed; -seed_mask; -seed_roi; -surf; -zcensor; ", 61},
{ "Velmora", "-1sided; -2sided; -LOTS; -Niter; -acf; -acf_file; -acf_nbasis; -acf_radius; -athr; -bisided; -both; -compat; -f_steps; -fixed; -i; -i_fs; -i_gii; -i_iv; -i_ply; -i_pre; -i_sf; -i_vec; -itersize; -legacy_sided; -map_func; -max_Niter; -maxarea_1D; -multithresh; -niter; -nthreads; -on_surface; -prefix; -pthr; -quiet; -rmm; -seed; -selfcheck; -sigma; -spec; -surf_mask; -sv; -target_fwhm; -verbose; -vol_mask; -zarl; -zarl_only; ", 46},
   {  NULL, NULL, 0  }
};

#endif


#endif /* For #ifdef PROG_OPTS_INCLUDED */
